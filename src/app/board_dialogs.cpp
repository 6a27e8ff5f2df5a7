#include <algorithm>
#include <QMenu>
#include <QToolBar>

#include "app/languages.h"
#include "app/main_window.h"
#include "app/new_board_dlg.h"
#include "app/new_board_outline.h"
#include "app/project_info_dlg.h"
#include "model/board_list.h"

void TForm1::InstallBoardDialogs() {
  neuDlg_ = new TNeuDlg(ExportDialogEnv(), ctx_, this);
  projektInfoDlg_ = new TProjektInfoDlg(ExportDialogEnv(), this);
  // Tests bring a scripted dialog; everyone else gets the real one.
  if (!env_.NewBoardDialog) UseNewBoardDialog();

  connect(AddToolButton("TB_Info", "Info"), &QAction::triggered, this, [this] { TB_InfoClick(); });
  QAction* item = extrasMenu_->addAction(MenuText("Projektinfo1", "Project &info..."));
  item->setObjectName("Projektinfo1");
  connect(item, &QAction::triggered, this, [this] { TB_InfoClick(); });
}

void TForm1::UseNewBoardDialog() {
  env_.NewBoardDialog = [this](QWidget*) -> std::optional<TNewBoardRequest> {
    if (neuDlg_->exec() != QDialog::Accepted) return std::nullopt;
    return neuDlg_->Request();
  };
}

void TForm1::TB_InfoClick() {
  if (!projektInfoDlg_) return;
  // The project keeps the texts; the dialog shows them and puts its own back
  // when cancelled.
  projektInfoDlg_->SetInfo(projekt_.Info);
  if (projektInfoDlg_->exec() != QDialog::Accepted) return;
  projekt_.Info = projektInfoDlg_->Info();
  projekt_.BoardModified = true;
}

void TForm1::NewBoardFromRequest(const TNewBoardRequest& request) {
  // No board without a size reaches the view, whoever made the request.
  const int32_t least = MmToUnits(MinBoardSideMm);
  NewBoard(request.Name, std::max(request.Width, least), std::max(request.Height, least));
  // The new board's list starts with its outline, before any undo step.
  if (TObjektList* list = CurrentObjektList(projekt_)) CreateOutline(ctx_, *list, request);
}
