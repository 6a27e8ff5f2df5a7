/*
 * Ties the template dialog to the main window: it creates the dialog and two hold buttons, paints
 * the scanned picture of the active board side into the view, and copies the dialog's values to
 * and from a board record. InstallTemplates has to run first, since it sets the dialog pointer and
 * the paint hook. Painting reads pictures and controls straight from the dialog, so they are the
 * live state, and a record receives them through StoreTemplateState. The two buttons change what
 * is shown only between press and release.
 */
#include "app/main_window.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/languages.h"
#include "app/template_dlg.h"
#include "app/template_image.h"
#include "model/layers.h"
#include "model/render/agg_primitives.h"
#include "platform/gdi_canvas.h"

// A button that acts while the left button holds it down. A release that
// never comes (a window popping up, the button hidden, the window losing the
// focus) still ends the hold, so nothing stays in its held state.
class THoldButton : public QToolButton {
 public:
  THoldButton(QWidget* parent, const char* name) : QToolButton(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
  }
  std::function<void()> OnPress;
  std::function<void()> OnRelease;
  bool Held() const { return held_; }
  // The hold ends without its release action (the state it undid is gone).
  void Cancel() {
    held_ = false;
    setDown(false);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // The base handler is not called, so a mouse press emits no clicked(). A second press during a
    // hold is dropped, which keeps one OnPress to at most one OnRelease.
    if (e->button() != Qt::LeftButton || held_) return;
    held_ = true;
    setDown(true);
    if (OnPress) OnPress();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) Release();
  }
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::WindowDeactivate:
      case QEvent::Hide:
      case QEvent::EnabledChange:
        // A hold may be ended twice, say by Hide and then by the mouse; held_ makes the second
        // call do nothing. EnabledChange also arrives on enabling, with no effect unless a hold is
        // on.
        Release();
        break;
      default: break;
    }
    return QToolButton::event(e);
  }

 private:
  void Release() {
    if (!held_) return;
    // Cleared before the callback, so an event that OnRelease sets off, such as hiding this
    // button, cannot run it again.
    held_ = false;
    setDown(false);
    if (OnRelease) OnRelease();
  }
  bool held_ = false;
};

// The callbacks capture the form. Once they are gone, a Hide event reaching a held button only
// resets the button and calls nothing on the form.
TForm1::TTemplateHoldGuard::~TTemplateHoldGuard() {
  for (THoldButton* b : Buttons) {
    if (!b) continue;
    b->OnPress = nullptr;
    b->OnRelease = nullptr;
  }
}

namespace {

constexpr int TemplatePanelWidth = 92;

bool OnSide1(uint8_t layer) { return layer == LayerC1 || layer == LayerS1; }
bool OnSide2(uint8_t layer) { return layer == LayerC2 || layer == LayerS2; }

// The buttons' glyphs: a picture alone, and the elements without it.
QIcon HoldGlyph(bool templateOnly) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::NoPen);
  if (templateOnly) {
    p.setBrush(QColor(0, 255, 0));
    p.drawRect(2, 2, 12, 12);
    p.setBrush(Qt::black);
    p.drawRect(5, 5, 6, 6);
  } else {
    p.setBrush(QColor(200, 0, 0));
    p.drawRect(1, 7, 14, 3);
    p.drawEllipse(QPoint(3, 8), 3, 3);
    p.drawEllipse(QPoint(12, 8), 3, 3);
  }
  return QIcon(pm);
}

}  // namespace

void TForm1::InstallTemplates() {
  TVorlageEnv env;
  env.Language = language_;
  // A pointer, so the dialog sees the layer and colours current at each use, whereas the language
  // is copied once here.
  env.Ctx = &ctx_;
  env.ProjectFile = [this] { return BoardFileName; };
  env.Message = [this](const QString& text) {
    Message(QString::fromLatin1(ProductName), text, TPromptIcon::Warning);
  };
  env.OpenFile = [this](QWidget* parent, const TFileRequest& r) {
    // B_SuchenClick takes an empty name as a cancelled choice.
    return env_.Prompts.OpenFile ? env_.Prompts.OpenFile(parent, r) : QString();
  };
  env.RepaintView = [this] { RepaintView(); };
  env.Help = [this](int topic) { ShowHelp(topic); };
  // ChooseColor is left unset in env; the dialog's constructor then fills in QColorDialog.
  vorlageDlg_ = new TVorlageDlg(std::move(env), this);

  QAction* item = optionsMenu_->addAction(MenuText("Vorlage1", "&Template..."));
  item->setObjectName("Vorlage1");
  connect(item, &QAction::triggered, this, [this] { Vorlage1Click(); });
  connect(AddToolButton("TB_Vorlage", "Template"), &QAction::triggered, this, [this] { Vorlage1Click(); });

  sbNurVorlage_ = new THoldButton(statusPanel3_, "SB_NurVorlage");
  sbHideVorlage_ = new THoldButton(statusPanel3_, "SB_HideVorlage");
  for (auto [button, key, only] : {std::tuple{sbNurVorlage_, "SB_NurVorlage", true},
                                   std::tuple{sbHideVorlage_, "SB_HideVorlage", false}}) {
    SetControlHint(button, key);
    button->setIcon(HoldGlyph(only));
    // Two buttons of 92 / 2 = 46 pixels fill the panel. They start hidden in a panel of width 0
    // until UpdateTemplateButtons finds a picture on the active side.
    button->setFixedWidth(TemplatePanelWidth / 2);
    button->hide();
    statusPanel3_->layout()->addWidget(button);
  }
  sbNurVorlage_->OnPress = [this] { SB_NurVorlageMouseDown(); };
  sbNurVorlage_->OnRelease = [this] { SB_NurVorlageMouseUp(); };
  sbHideVorlage_->OnPress = [this] { SB_HideVorlageMouseDown(); };
  sbHideVorlage_->OnRelease = [this] { SB_HideVorlageMouseUp(); };
  templateHoldGuard_.Buttons[0] = sbNurVorlage_;
  templateHoldGuard_.Buttons[1] = sbHideVorlage_;
  statusPanel3_->setFixedWidth(0);

  viewOptions_.Hooks.TemplateImage = [this](TPaintScene& s) { PaintTemplateImage(s); };
}

void TForm1::Vorlage1Click() {
  if (!vorlageDlg_) return;
  // Tab 0 is side 1. A layer that lies on neither side opens tab 1.
  vorlageDlg_->PageControl1->setCurrentIndex(OnSide1(ctx_.ActiveLayer) ? 0 : 1);
  // Bound before exec(), so the folder the dialog ends with goes back into the same setting it
  // came from.
  QString& folder = settings_.EqualFolders ? LastLayoutFolder : settings_.LastTemplateFolder;
  vorlageDlg_->Folder = folder;
  vorlageDlg_->exec();
  folder = vorlageDlg_->Folder;
  UpdateTemplateButtons();
  projekt_.BoardModified = true;
  PaintTemplateViewNow();
}

// repaint() draws before it returns, while update() would only queue a paint.
// SB_NurVorlageMouseDown depends on this, because it puts the layer flags back right after the
// call.
void TForm1::PaintTemplateViewNow() {
  if (QWidget* box = PaintBox()) box->repaint();
}

void TForm1::PaintTemplateImage(TPaintScene& s) {
  TVorlageDlg* dlg = vorlageDlg_;
  const TContext& ctx = s.Ctx;
  // The placement follows the main view's scroll box: no other target.
  if (!dlg || ctx.PhotoViewActive || ctx.ScreenMode != ScreenMainView) return;
  int side = 0;
  if (OnSide1(ctx.ActiveLayer) && dlg->CB_Vorlage1->isChecked()) side = 1;
  else if (OnSide2(ctx.ActiveLayer) && dlg->CB_Vorlage2->isChecked()) side = 2;
  if (side == 0) return;
  QImage& picture = dlg->Bitmap(side);
  // A ticked box does not prove that a picture is there: InvertTemplateShown ticks empty sides
  // too.
  if (picture.isNull()) return;
  // Only a 1-bit picture changes here. Its colour table is rewritten in the dialog's own image at
  // paint time, so a newly chosen colour needs no reload.
  ApplyMonochromeColors(picture, dlg->P_Farbe(side)->Color(), ctx.LayerColors[0]);
  auto draw = [&](QPainter& p, QSize client) {
    // At 254 dpi and a zoom of 0.001 the scale is 254 / 25.4 / 10000 / 0.001 = 1 picture pixel per
    // device pixel, and an X offset of 10 (1 mm) shifts the picture by 10 * 1000 * 0.001 = 10
    // pixels. No result means that no part of the picture falls into the client area.
    const auto r = PlaceTemplateImage(dlg->SE_DPI(side)->value(), ctx.ViewZoom, dlg->SE_XOffset(side)->value(),
                                      dlg->SE_YOffset(side)->value(), ctx.MainScrollPos, client, picture.size());
    if (!r) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipRect(s.DeviceClip, Qt::IntersectClip);
    p.drawImage(r->Dest, picture, r->Source);
  };
  if (ctx.Antialiasing) {
    if (!ctx.Agg || ctx.Agg->AggBitmap.isNull()) return;
    QPainter p(&ctx.Agg->AggBitmap);
    draw(p, ctx.Agg->AggBitmap.size());
    return;
  }
  if (!s.Canvas || !s.Canvas->IsActive()) return;
  // Device pixels for the copy; the board mapping comes back with restore.
  QPainter& p = s.Canvas->Painter();
  p.save();
  p.resetTransform();
  draw(p, s.Canvas->DeviceSize());
  p.restore();
}

// Goes by the picture loaded for the active side, not by its check box, so the buttons stay while
// the picture is switched off. Hiding a button that is held ends the hold through its Hide event.
void TForm1::UpdateTemplateButtons() {
  const uint8_t layer = ctx_.ActiveLayer;
  const bool show = vorlageDlg_ && ((OnSide1(layer) && !vorlageDlg_->Bitmap1.isNull()) ||
                                    (OnSide2(layer) && !vorlageDlg_->Bitmap2.isNull()));
  for (THoldButton* b : {sbNurVorlage_, sbHideVorlage_})
    if (b) b->setVisible(show);
  if (statusPanel3_) statusPanel3_->setFixedWidth(show ? TemplatePanelWidth : 0);
  if (statusBar()) statusBar()->update();
}

// TemplateOnly stays set until the release, while the layer flags are cleared for a single
// repaint.
void TForm1::SB_NurVorlageMouseDown() {
  viewOptions_.TemplateOnly = true;
  TBoard* board = CurrentBoard(projekt_);
  if (!board) {
    PaintTemplateViewNow();
    return;
  }
  // One picture without the layers; the record gets its entries back at once,
  // so nothing can store them cleared.
  const auto saved = board->Platine.LayerVisible;
  board->Platine.LayerVisible.fill(0);
  PaintTemplateViewNow();
  board->Platine.LayerVisible = saved;
}

void TForm1::SB_NurVorlageMouseUp() {
  viewOptions_.TemplateOnly = false;
  RepaintView();
}

// Flips both boxes, so a second call brings the first state back; press and release of the hide
// button rely on that.
void TForm1::InvertTemplateShown() {
  if (!vorlageDlg_) return;
  {
    // Each setChecked can reach RepaintView through the dialog's toggled handler. The lock spans
    // those calls and ends before the RepaintView below.
    TScopedValue<bool> lock(ctx_.PaintLocked, true);
    for (QCheckBox* c : {vorlageDlg_->CB_Vorlage1, vorlageDlg_->CB_Vorlage2}) c->setChecked(!c->isChecked());
  }
  RepaintView();
}

void TForm1::SB_HideVorlageMouseDown() {
  if (!vorlageDlg_ || hideVorlageHeld_) return;
  hideVorlageHeld_ = true;
  InvertTemplateShown();
}

void TForm1::SB_HideVorlageMouseUp() {
  // Without a matching press there is nothing to flip back, for instance after
  // RestoreTemplateState has dropped the hold.
  if (!hideVorlageHeld_) return;
  hideVorlageHeld_ = false;
  InvertTemplateShown();
}

// Writes both sides into the record. The box is compared with the hold flag to get the real state:
// a shown picture has its box unticked during a hold, and false != true gives true again.
void TForm1::StoreTemplateState(TPlatine& board) {
  TVorlageDlg* d = vorlageDlg_;
  if (!d) return;
  for (int side = 1; side <= 2; ++side) {
    const bool one = side == 1;
    const TVorlageDlg::TLostTemplate& lost = d->Lost(side);
    // A lost name counts only while the side has no loaded file. Its shown flag comes from the
    // lost entry because UpdateControls unticks the box of an empty side.
    const bool useLost = d->FileName(side).isEmpty() && !lost.File.isEmpty();
    // While elements-only is held the boxes show the inverse of the state.
    const bool shown = useLost ? lost.Shown : d->CB_Vorlage(side)->isChecked() != hideVorlageHeld_;
    (one ? board.Vorlage1Shown : board.Vorlage2Shown) = shown ? 1 : 0;
    (one ? board.Vorlage1File : board.Vorlage2File) = TemplatePathToFile(useLost ? lost.File : d->FileName(side));
    (one ? board.Vorlage1Dpi : board.Vorlage2Dpi) = d->SE_DPI(side)->value();
    (one ? board.Vorlage1OffsetX : board.Vorlage2OffsetX) = d->SE_XOffset(side)->value();
    (one ? board.Vorlage1OffsetY : board.Vorlage2OffsetY) = d->SE_YOffset(side)->value();
    (one ? board.Vorlage1Color : board.Vorlage2Color) = d->P_Farbe(side)->Color();
  }
}

void TForm1::RestoreTemplateState(const TPlatine& board) {
  TVorlageDlg* d = vorlageDlg_;
  if (!d) return;
  // The boxes are about to take the new board's state: a hold in progress
  // has nothing left to undo.
  if (hideVorlageHeld_) {
    hideVorlageHeld_ = false;
    if (sbHideVorlage_) sbHideVorlage_->Cancel();
  }
  // Both sides are emptied first, so a board without a template does not keep the previous board's
  // picture or lost name.
  d->RemoveTemplate(1);
  d->RemoveTemplate(2);
  for (int side = 1; side <= 2; ++side) {
    const bool one = side == 1;
    const std::string& stored = one ? board.Vorlage1File : board.Vorlage2File;
    const bool shown = (one ? board.Vorlage1Shown : board.Vorlage2Shown) != 0;
    if (!stored.empty()) {
      const QString name = TemplatePathFromFile(stored);
      d->DateiLaden(side, name);
      // Has to follow the load, whose failure shows as a null picture since the side was emptied
      // above.
      if (d->Bitmap(side).isNull()) d->Lost(side) = {name, shown};
    }
    // Comes after DateiLaden, which ticks the box and takes the resolution from the file. With 600
    // in the record and 300 in the file, the control ends at 600.
    d->SetSideValues(side, shown, one ? board.Vorlage1Dpi : board.Vorlage2Dpi,
                     one ? board.Vorlage1OffsetX : board.Vorlage2OffsetX,
                     one ? board.Vorlage1OffsetY : board.Vorlage2OffsetY,
                     one ? board.Vorlage1Color : board.Vorlage2Color);
  }
  d->UpdateControls();
}
