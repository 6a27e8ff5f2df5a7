/*
 * Builds the new-board form in code, with three input pages in a stack and one exclusive button
 * per page, and turns the inputs into a board request. The widgets hold the state: each query
 * reads them afresh, and NewBoardRequest uses the values of the current page only. An edit
 * recomputes the resulting-size labels, OK checks the size limit before accepting, and each
 * showing brings units, labels and button pictures in line with the context. The page numbers 0 to
 * 2 tie buttons, descriptions, pictures and stack together, so their order must agree everywhere.
 */
#include "app/new_board_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/languages.h"
#include "controls/kvb_spin_edit.h"
#include "model/geometry.h"

namespace {

struct TCaption {
  const char* Name;
  const char* De;
  const char* En;
  const char* Fr;
};

// The form's texts; the French "avec" of Label13 is spelt right here.
constexpr TCaption Captions[] = {
    {"TNeuDlg", "Neue Platine", "New board", "Nouvelle carte"},
    {"E_Name", "Neue Platine", "New board", "Nouvelle carte"},
    {"Label11", "Leere Arbeitsfläche\nohne Platinenumriss", "Empty working-space\nwithout PCB outline",
     "Zone de travail vide\nsans contour du PCB"},
    {"Label1", "Größe der Arbeitsfläche:", "Size of working-space:", "Espace de travail:"},
    {"Label2", "Breite:", "Width:", "Largeur:"},
    {"Label5", "Breite:", "Width:", "Largeur:"},
    {"Label27", "Breite:", "Width:", "Largeur:"},
    {"Label18", "Breite:", "Width:", "Largeur:"},
    {"Label3", "Höhe:", "Height:", "Hauteur:"},
    {"Label6", "Höhe:", "Height:", "Hauteur:"},
    {"Label28", "Höhe:", "Height:", "Hauteur:"},
    {"Label19", "Höhe:", "Height:", "Hauteur:"},
    {"Label10", "Arbeitsfläche\nmit rechteckigem\nPlatinenumriss",
     "Working-space\nwith rectangle\nPCB outline", "Zone de travail\navec contour\nrectangulaire"},
    {"Label4", "Rechteckiger Platinenumriss:", "Rectangle board outline:",
     "Contour carte rectangulaire:"},
    {"Label14", "Abstand zur Arbeitsfläche:", "Distance from working-space:",
     "Dist. depuis espace de travail:"},
    {"Label16", "Abstand zur Arbeitsfläche:", "Distance from working-space:",
     "Dist. depuis espace de travail:"},
    {"Label7", "Abstand:", "Distance:", "Distance:"},
    {"Label15", "Abstand:", "Distance:", "Distance:"},
    {"Label26", "Resultierende Arbeitsfläche:", "Resulting working-space:",
     "Espace de travail effectif:"},
    {"Label12", "Resultierende Arbeitsfläche:", "Resulting working-space:",
     "Espace de travail effectif:"},
    {"Label13", "Arbeitsfläche\nmit rundem\nPlatinenumriss", "Working-space\nwith round\nPCB outline",
     "Zone de travail\navec contour\ncirculaire"},
    {"Label8", "Runder Platinenumriss:", "Round board outline:", "Contour carte circulaire:"},
    {"Label9", "Durchmesser:", "Diameter:", "Diamètre:"},
    {"Label17", "Name:", "Name:", "Nom:"},
    {"OKBtn", "OK", "OK", "OK"},
    {"CancelBtn", "Abbrechen", "Cancel", "Annuler"},
    {"msg.TooBig", "Die Gesamtgröße der Platine mit ihrem Umriss darf 500 x 500 mm nicht überschreiten.",
     "The total size of the board with its outline must not exceed 500 x 500 mm.",
     "La taille totale de la carte avec son contour ne doit pas dépasser 500 x 500 mm."},
};

// Searches the table in order and falls back to the name itself. The four resulting-size labels
// rely on this: they have no entry and carry their own name until UpdateSizeLabels writes a
// length.
QString CaptionText(const char* name, int language) {
  for (const TCaption& c : Captions)
    if (qstrcmp(c.Name, name) == 0)
      return PickText(language, c.De, c.En, c.Fr);
  return QString::fromLatin1(name);
}

void SetTextColor(QLabel* label, TColor color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ToQColor(color));
  label->setPalette(pal);
}

constexpr TColor Red = 0x0000FF;
constexpr TColor Black = 0x000000;
constexpr QSize GlyphSize(64, 48);

}  // namespace

QImage NewBoardPageGlyph(int page) {
  QImage img(GlyphSize, QImage::Format_RGB32);
  img.fill(ToQColor(0xC0C0C0));
  QPainter p(&img);
  // The working area, and inside it the outline the page makes.
  const QRect area(4, 4, GlyphSize.width() - 9, GlyphSize.height() - 9);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its QRect: area is 55 x 39
  // at (4, 4), the frame ends at x 59 and y 43, and four pixels stay free on every side.
  p.fillRect(area, ToQColor(0xFFFFFF));
  p.setPen(ToQColor(0x808080));
  p.drawRect(area);
  QRect outline = area;
  p.setRenderHint(QPainter::Antialiasing, page == PageRound);
  p.setPen(QPen(ToQColor(0x000000), 2));
  if (page == PageRectangle) {
    outline = area.adjusted(8, 8, -8, -8);
    p.drawRect(outline);
  } else if (page == PageRound) {
    // 23 pixels, the height of the rectangle page's outline; the circle's square starts at the
    // same corner (12, 12), so it sits at the left and not in the middle.
    const int d = area.height() - 16;
    outline = QRect(area.left() + 8, area.top() + 8, d, d);
    p.drawEllipse(outline);
  }
  // The user origin: the lower left corner of the outline's square.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(ToQColor(Red), 1));
  // On the empty page outline is still the whole area, so the cross lies at (4, 42); QRect's
  // bottom is top + height - 1. Its arms of three pixels stay inside the picture.
  const QPoint o = outline.bottomLeft();
  p.drawLine(o.x() - 3, o.y(), o.x() + 3, o.y());
  p.drawLine(o.x(), o.y() - 3, o.x(), o.y() + 3);
  return img;
}

TNeuDlg::TNeuDlg(TDialogEnv env, const TContext& ctx, QWidget* parent)
    : QDialog(parent), env_(std::move(env)), ctx_(ctx) {
  setObjectName("TNeuDlg");
  setModal(true);
  // Needed before BuildForm, which ends by putting these pictures on the buttons.
  for (int page = 0; page < 3; ++page) glyphs_[size_t(page)] = NewBoardPageGlyph(page);
  BuildForm();
  InstallContextHelp(this, env_, NeuHelpTopic);
  SpeedButtonClick(PageEmpty);
}

QLabel* TNeuDlg::NewLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(CaptionText(name, env_.Language), parent);
  l->setObjectName(name);
  return l;
}

TKvbSpinEdit* TNeuDlg::NewSpin(const char* name, float value, float min, QWidget* parent) {
  auto* s = new TKvbSpinEdit(parent);
  s->setObjectName(name);
  s->SetNachkommaStellen(2);
  s->SetMin(min);
  // Margins share this maximum, so 500 + 2 * 500 = 1500 mm can be entered; the limit on the total
  // is left to OKBtnClick.
  s->SetMax(float(MaxBoardInputMm));
  s->SetStep(1.0f);
  s->SetMitEinheit(true);
  s->SetValue(value);
  // Set after the value: UpdateSizeLabels reads five edits and writes four labels, and some of
  // them do not exist yet while the pages are being built.
  s->OnEditChange = [this](TKvbSpinEdit*) { UpdateSizeLabels(); };
  return s;
}

QWidget* TNeuDlg::BuildEmptyPage() {
  auto* page = new QWidget(PC1);
  auto* g = new QGridLayout(page);
  g->addWidget(NewLabel("Label1", page), 0, 0, 1, 2);
  g->addWidget(NewLabel("Label2", page), 1, 0);
  g->addWidget(SE_Leer_X = NewSpin("SE_Leer_X", 160, MinBoardSideMm, page), 1, 1);
  g->addWidget(NewLabel("Label3", page), 2, 0);
  g->addWidget(SE_Leer_Y = NewSpin("SE_Leer_Y", 100, MinBoardSideMm, page), 2, 1);
  // The empty row takes the spare height and keeps the inputs at the top.
  g->setRowStretch(3, 1);
  return page;
}

QWidget* TNeuDlg::BuildRectPage() {
  auto* page = new QWidget(PC1);
  auto* g = new QGridLayout(page);
  g->addWidget(NewLabel("Label4", page), 0, 0, 1, 2);
  g->addWidget(NewLabel("Label5", page), 1, 0);
  g->addWidget(SE_Rect_X = NewSpin("SE_Rect_X", 160, MinBoardSideMm, page), 1, 1);
  g->addWidget(NewLabel("Label6", page), 2, 0);
  g->addWidget(SE_Rect_Y = NewSpin("SE_Rect_Y", 100, MinBoardSideMm, page), 2, 1);
  g->addWidget(NewLabel("Label14", page), 3, 0, 1, 2);
  g->addWidget(NewLabel("Label7", page), 4, 0);
  g->addWidget(SE_Rect_Rand = NewSpin("SE_Rect_Rand", 20, 0, page), 4, 1);
  g->addWidget(NewLabel("Label26", page), 5, 0, 1, 2);
  g->addWidget(NewLabel("Label27", page), 6, 0);
  g->addWidget(L_Rect_X = NewLabel("L_Rect_X", page), 6, 1);
  g->addWidget(NewLabel("Label28", page), 7, 0);
  g->addWidget(L_Rect_Y = NewLabel("L_Rect_Y", page), 7, 1);
  g->setRowStretch(8, 1);
  return page;
}

QWidget* TNeuDlg::BuildRoundPage() {
  auto* page = new QWidget(PC1);
  auto* g = new QGridLayout(page);
  g->addWidget(NewLabel("Label8", page), 0, 0, 1, 2);
  g->addWidget(NewLabel("Label9", page), 1, 0);
  g->addWidget(SE_Rund_DM = NewSpin("SE_Rund_DM", 100, MinBoardSideMm, page), 1, 1);
  g->addWidget(NewLabel("Label16", page), 2, 0, 1, 2);
  g->addWidget(NewLabel("Label15", page), 3, 0);
  g->addWidget(SE_Rund_Rand = NewSpin("SE_Rund_Rand", 20, 0, page), 3, 1);
  g->addWidget(NewLabel("Label12", page), 4, 0, 1, 2);
  g->addWidget(NewLabel("Label18", page), 5, 0);
  g->addWidget(L_Rund_X = NewLabel("L_Rund_X", page), 5, 1);
  g->addWidget(NewLabel("Label19", page), 6, 0);
  g->addWidget(L_Rund_Y = NewLabel("L_Rund_Y", page), 6, 1);
  g->setRowStretch(7, 1);
  return page;
}

void TNeuDlg::BuildForm() {
  setWindowTitle(CaptionText("TNeuDlg", env_.Language));
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* choices = new QGridLayout();
  // Pointers to the members, so that one loop creates and stores each button and description. The
  // index i is the page number; Label10 and Label13 belong to pages 1 and 2.
  QToolButton** buttons[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3};
  QLabel** descriptions[] = {&Label11, &Label10, &Label13};
  static constexpr const char* ButtonNames[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3"};
  static constexpr const char* LabelNames[] = {"Label11", "Label10", "Label13"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(ButtonNames[i]);
    b->setProperty("Tag", i);
    b->setCheckable(true);
    // Buttons of the same parent exclude each other, so SpeedButtonClick has to check one and need
    // not uncheck the rest.
    b->setAutoExclusive(true);
    b->setIconSize(GlyphSize);
    connect(b, &QToolButton::clicked, this, [this, i] { SpeedButtonClick(i); });
    *buttons[i] = b;
    *descriptions[i] = NewLabel(LabelNames[i], this);
    choices->addWidget(b, i, 0);
    choices->addWidget(*descriptions[i], i, 1);
  }
  top->addLayout(choices);
  // Must exist before the pages are built, as they take it as their parent.
  PC1 = new QStackedWidget(this);
  PC1->setObjectName("PC1");
  // The order of adding gives the stack indexes, which Page() returns as TNewBoardPage values.
  PC1->addWidget(BuildEmptyPage());
  PC1->addWidget(BuildRectPage());
  PC1->addWidget(BuildRoundPage());
  top->addWidget(PC1, 1);
  outer->addLayout(top);

  auto* bottom = new QHBoxLayout();
  bottom->addWidget(NewLabel("Label17", this));
  E_Name = new QLineEdit(CaptionText("E_Name", env_.Language), this);
  E_Name->setObjectName("E_Name");
  bottom->addWidget(E_Name, 1);
  OKBtn = new QPushButton(CaptionText("OKBtn", env_.Language), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(CaptionText("CancelBtn", env_.Language), this);
  CancelBtn->setObjectName("CancelBtn");
  bottom->addWidget(OKBtn);
  bottom->addWidget(CancelBtn);
  outer->addLayout(bottom);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  ShowGlyphs();
}

void TNeuDlg::ShowGlyphs() {
  QToolButton* buttons[] = {SpeedButton1, SpeedButton2, SpeedButton3};
  for (size_t i = 0; i < 3; ++i) buttons[i]->setIcon(QIcon(QPixmap::fromImage(glyphs_[i])));
}

int TNeuDlg::Page() const { return PC1->currentIndex(); }

void TNeuDlg::SpeedButtonClick(int tag) {
  if (tag < PageEmpty || tag > PageRound) return;
  PC1->setCurrentIndex(tag);
  QToolButton* buttons[] = {SpeedButton1, SpeedButton2, SpeedButton3};
  QLabel* labels[] = {Label11, Label10, Label13};
  for (int i = 0; i < 3; ++i) {
    // After a user's click the button is already checked; this serves calls from code. setChecked
    // does not emit clicked, so the slot is not entered again.
    if (i == tag && !buttons[i]->isChecked()) buttons[i]->setChecked(true);
    SetTextColor(labels[i], i == tag ? Red : Black);
  }
}

// Reads the inputs of all three pages, hidden ones too; Page tells NewBoardRequest which of them
// count.
TNewBoardValues TNeuDlg::Values() const {
  TNewBoardValues v;
  v.Page = Page();
  v.EmptyX = SE_Leer_X->Value();
  v.EmptyY = SE_Leer_Y->Value();
  v.RectX = SE_Rect_X->Value();
  v.RectY = SE_Rect_Y->Value();
  v.RectMargin = SE_Rect_Rand->Value();
  v.RoundDiameter = SE_Rund_DM->Value();
  v.RoundMargin = SE_Rund_Rand->Value();
  return v;
}

TNewBoardRequest TNeuDlg::Request() const { return NewBoardRequest(Values(), E_Name->text()); }

// In units and with both margins: the round page's defaults give 100 + 2 * 20 = 140 mm, so 1400000
// each way.
std::pair<int32_t, int32_t> TNeuDlg::GetBoardSize() const {
  const TNewBoardRequest r = Request();
  return {r.Width, r.Height};
}

// The :: picks the free function; without it the name would find this member, which takes no
// request.
void TNeuDlg::CreateOutline(TContext& ctx, TObjektList& list) const {
  ::CreateOutline(ctx, list, Request());
}

void TNeuDlg::UpdateSizeLabels() {
  const auto show = [this](QLabel* label, int32_t size) {
    label->setText(QString::fromStdString(FormatLength(ctx_, size, 2)));
    // The limit itself is allowed: 480 + 2 * 10 mm is 5000000 and stays black, 480 + 2 * 10.01 mm
    // is 5000200 and turns red. Black is set too, since a size can come back into range.
    SetTextColor(label, size > MaxBoardSide ? Red : Black);
  };
  // Both outline pages are computed whichever is showing, so switching pages needs no update.
  const int32_t rectX = SizeWithMargins(SE_Rect_X->Value(), SE_Rect_Rand->Value());
  const int32_t rectY = SizeWithMargins(SE_Rect_Y->Value(), SE_Rect_Rand->Value());
  const int32_t round = SizeWithMargins(SE_Rund_DM->Value(), SE_Rund_Rand->Value());
  show(L_Rect_X, rectX);
  show(L_Rect_Y, rectY);
  show(L_Rund_X, round);
  show(L_Rund_Y, round);
}

void TNeuDlg::OKBtnClick() {
  // A value still being typed counts.
  if (QWidget* w = focusWidget()) w->clearFocus();
  // Request reads the edits, so it must follow the clearing of the focus. A total of 400 + 2 * 60
  // = 520 mm is refused though both inputs are within their range.
  if (ExceedsBoardLimit(Request())) {
    if (env_.Inform) env_.Inform(this, CaptionText("msg.TooBig", env_.Language));
    return;
  }
  accept();
}

void TNeuDlg::showEvent(QShowEvent* event) {
  for (TKvbSpinEdit* s : {SE_Leer_X, SE_Leer_Y, SE_Rect_X, SE_Rect_Y, SE_Rect_Rand, SE_Rund_DM, SE_Rund_Rand})
    s->SetMIL(ctx_.UseMil);
  UpdateSizeLabels();
  // glyphsTopLeft_ tells how the pictures lie now, so they are flipped only when the setting
  // differs, and repeated showings leave them alone. The vertical flip moves the empty page's
  // cross from row 42 to row 5.
  if (ctx_.OriginTopLeft != glyphsTopLeft_) {
    for (QImage& g : glyphs_) g = g.mirrored(false, true);
    glyphsTopLeft_ = !glyphsTopLeft_;
    ShowGlyphs();
  }
  QDialog::showEvent(event);
}
