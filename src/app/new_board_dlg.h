#pragma once
// The new-board dialog: the name and working-area size of a board that a new
// project or the board list receives, with an optional rectangular or round
// outline and a margin around it. Lives for the whole run.

#include <QDialog>
#include <QImage>
#include <array>
#include <utility>

#include "app/board_tabs.h"
#include "app/new_board_outline.h"
#include "model/context.h"
#include "model/objekt.h"
#include "production/dialogs/dialog_texts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TKvbSpinEdit;

inline constexpr int NeuHelpTopic = 6;

// A page button's picture, drawn for an origin at the lower left corner.
QImage NewBoardPageGlyph(int page);

class TNeuDlg : public QDialog {
 public:
  // ctx: the units and the origin setting, read each time the dialog shows.
  TNeuDlg(TDialogEnv env, const TContext& ctx, QWidget* parent = nullptr);

  int Page() const;
  // A page button: its page, its description red and the others black.
  void SpeedButtonClick(int tag);
  TNewBoardValues Values() const;
  std::pair<int32_t, int32_t> GetBoardSize() const;
  // Name, size and outline as chosen.
  TNewBoardRequest Request() const;
  void CreateOutline(TContext& ctx, TObjektList& list) const;
  // The resulting-size labels of pages 1 and 2.
  void UpdateSizeLabels();
  // Refused (the dialog stays open) when the board with its outline is too big.
  void OKBtnClick();
  // The page pictures show an origin at the top left.
  bool GlyphsTopLeft() const { return glyphsTopLeft_; }
  // The picture a page button shows now.
  QImage PageGlyph(int page) const { return glyphs_[size_t(page)]; }

  QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
  QLabel *Label11, *Label10, *Label13;
  QStackedWidget* PC1;
  TKvbSpinEdit *SE_Leer_X, *SE_Leer_Y;
  TKvbSpinEdit *SE_Rect_X, *SE_Rect_Y, *SE_Rect_Rand;
  TKvbSpinEdit *SE_Rund_DM, *SE_Rund_Rand;
  QLabel *L_Rect_X, *L_Rect_Y, *L_Rund_X, *L_Rund_Y;
  QLineEdit* E_Name;
  QPushButton *OKBtn, *CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildForm();
  QWidget* BuildEmptyPage();
  QWidget* BuildRectPage();
  QWidget* BuildRoundPage();
  QLabel* NewLabel(const char* name, QWidget* parent);
  TKvbSpinEdit* NewSpin(const char* name, float value, float min, QWidget* parent);
  void ShowGlyphs();

  TDialogEnv env_;
  const TContext& ctx_;
  std::array<QImage, 3> glyphs_;
  bool glyphsTopLeft_ = false;
};
