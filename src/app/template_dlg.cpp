/*
 * Builds the template dialog, loads scanned pictures into it and keeps its controls in step with
 * them. A chosen file goes from B_SuchenClick through DateiLaden to LoadPicture, and on success
 * the side's picture, name and resolution are replaced together. UpdateControls then derives the
 * enabled and visible controls from the picture, and RepaintIfVisible asks the main window to
 * redraw. Updating is raised while code sets controls, so that their change signals do not ask for
 * repaints of half-set values. Sides count from 1 and tabs from 0, in the same order.
 */
#include "app/template_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>

#include "app/languages.h"
#include "app/template_image.h"
#include "app/wait_cursor.h"
#include "model/layers.h"
#include "production/dialogs/dialog_texts.h"

namespace {

// German (the form's own texts), English, French.
struct TText {
  const char* Key;
  std::array<const char*, 3> Texts;
};

// T() finds an entry by its key, so the order of entries is free, but the three texts must keep
// the language order. The TooLarge texts need %1, %2 and %3 in each language, as
// TVorlageTexts::TooLarge fills all three.
constexpr TText Texts[] = {
    {"caption", {"Eingescannte Vorlage", "Scanned copy", "Copie scannée"}},
    {"Label1",
     {"Eine eingescannte Vorlage als Hintergrund laden, um sie nachzuzeichnen.",
      "Load a scanned copy to the background to trace it.", "Charger une copie scannée comme image de fond."}},
    {"B_Suchen", {"Bitmap &laden...", "&Load bitmap...", "&Charger bitmap..."}},
    {"B_Entfernen", {"Bitmap entfernen", "Delete bitmap", "Effacer bitmap"}},
    {"CB_Vorlage", {"Bitmap &anzeigen", "&Show bitmap", "&Montrer bitmap"}},
    {"Resolution", {"Auflösung:", "Resolution:", "Résolution:"}},
    {"Color", {"Farbe:", "Color:", "Couleur:"}},
    {"XOffset", {"X-Versatz (1/10 mm):", "X offset (1/10 mm):", "Décalage X (1/10 mm):"}},
    {"YOffset", {"Y-Versatz (1/10 mm):", "Y offset (1/10 mm):", "Décalage Y (1/10 mm):"}},
    {"page0", {"Platinenseite 1 (Oben)", "Board side 1 (Top)", "Carte face 1"}},
    {"page1", {"Platinenseite 2 (Unten)", "Board side 2 (Bottom)", "Carte face 2"}},
    {"NoFile", {"(keine Datei)", "(no file)", "(aucun fichier)"}},
    {"NotFound",
     {"Die Vorlage wurde nicht gefunden: ", "Can not find the scanned-copy-bitmap: ",
      "Erreur de chargement de l´image de la copie scannée: "}},
    {"CannotRead",
     {"Die Vorlage konnte nicht geladen werden: ", "Can not load the scanned-copy-bitmap: ",
      "Erreur de chargement de l´image de la copie scannée: "}},
    {"TooLarge",
     {"Die Vorlage ist zu groß (%1 x %2 Pixel, höchstens %3 MB im Speicher): ",
      "The scanned-copy-bitmap is too large (%1 x %2 pixels, at most %3 MB in memory): ",
      "L´image de la copie scannée est trop grande (%1 x %2 pixels, au plus %3 Mo en mémoire): "}},
};

// A language outside 0 to 2 falls back to index 0, German: 5 gives 0. An unknown key comes back as
// the text itself, so a missing entry shows up in the dialog.
QString T(const char* key, int language) {
  const int l = language >= 0 && language <= 2 ? language : 0;
  for (const TText& t : Texts) {
    if (qstrcmp(t.Key, key) == 0) return QString::fromUtf8(t.Texts[size_t(l)]);
  }
  return QString::fromLatin1(key);
}

QSpinBox* MakeSpin(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  // The range goes first because setValue clamps to the range in force; with the spin box's
  // default of 0 to 99, a start value of 600 would become 99.
  s->setRange(lo, hi);
  s->setValue(value);
  if (auto* edit = s->findChild<QLineEdit*>()) edit->setMaxLength(5);
  return s;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

}  // namespace

QString TVorlageTexts::NotFound(const QString& path, int language) { return T("NotFound", language) + path; }

QString TVorlageTexts::CannotRead(const QString& path, int language) {
  return T("CannotRead", language) + path;
}

QString TVorlageTexts::TooLarge(const QString& path, QSize size, int language) {
  // The shift turns bytes into megabytes (1048576 >> 20 = 1). The path is appended after the arg()
  // calls, so a %1 within a file name is not taken for a placeholder.
  return T("TooLarge", language).arg(size.width()).arg(size.height()).arg(MaxTemplateBytes >> 20) + path;
}

TColorPanel::TColorPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  // Without this the Window colour that SetColor puts into the palette would not be painted as the
  // panel's background.
  setAutoFillBackground(true);
  setMinimumSize(40, 20);
  setCursor(Qt::PointingHandCursor);
  // color_ already holds this default; the call is needed to bring the palette in line with it.
  SetColor(TemplateDefaultColor);
}

void TColorPanel::SetColor(TColor c) {
  color_ = c;
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(c));
  setPalette(p);
}

void TColorPanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && OnClick) OnClick(this);
  QFrame::mousePressEvent(e);
}

TVorlageDlg::TVorlageDlg(TVorlageEnv env, QWidget* parent) : QDialog(parent), env_(std::move(env)) {
  setObjectName("TVorlageDlg");
  // A chooser supplied by the caller is kept; otherwise Qt's colour dialog is used. An invalid
  // QColor means cancelled and becomes an empty optional, on which P_FarbeClick leaves the panel
  // as it was.
  if (!env_.ChooseColor) {
    env_.ChooseColor = [](QWidget* p, TColor preset) -> std::optional<TColor> {
      const QColor c = QColorDialog::getColor(ToQColor(preset), p);
      if (!c.isValid()) return std::nullopt;
      return FromQColor(c);
    };
  }
  // The form must exist before the calls below, as SetLanguageTexts and UpdateControls use its
  // controls without null checks.
  BuildForm();
  TDialogEnv help;
  help.Help = env_.Help;
  InstallContextHelp(this, help, VorlageHelpTopic);
  // FormCreate: texts, both pictures empty, no file names.
  SetLanguageTexts();
  UpdateControls();
}

// Creates one side's controls and stores them in that side's members. PageControl1 must already
// exist, since it is the page's parent. The object names follow no common pattern: the load button
// of side 2 is B_Suchen, without a number.
QWidget* TVorlageDlg::BuildPage(int side) {
  auto* page = new QWidget(PageControl1);
  page->setObjectName(side == 1 ? "TabSheet1" : "TabSheet2");
  auto* grid = new QGridLayout(page);
  const bool one = side == 1;
  QLabel* marker = MakeLabel(page, one ? "P_Seite1" : "P_Seite2");
  marker->setText(one ? "1" : "2");
  marker->setAlignment(Qt::AlignCenter);
  marker->setFixedSize(24, 24);
  marker->setAutoFillBackground(true);
  QFont bold = marker->font();
  bold.setBold(true);
  marker->setFont(bold);
  auto* load = new QPushButton(page);
  load->setObjectName(one ? "B_Suchen1" : "B_Suchen");
  auto* remove = new QPushButton(page);
  remove->setObjectName(one ? "B_Entfernen1" : "B_Entfernen2");
  QLabel* name = MakeLabel(page, one ? "L_Dateiname1" : "L_Dateiname2");
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* shown = new QCheckBox(page);
  shown->setObjectName(one ? "CB_Vorlage1" : "CB_Vorlage2");
  QLabel* dpiLabel = MakeLabel(page, one ? "Label20" : "Label11");
  QSpinBox* dpi = MakeSpin(page, one ? "SE_DPI1" : "SE_DPI2", TemplateDpiMin, TemplateDpiMax, TemplateDpiDefault);
  dpi->setSuffix(" dpi");
  QLabel* xLabel = MakeLabel(page, one ? "L_XOffset1" : "L_XOffset2");
  QSpinBox* x = MakeSpin(page, one ? "SE_XOffset1" : "SE_XOffset2", -TemplateOffsetLimit, TemplateOffsetLimit, 0);
  QLabel* yLabel = MakeLabel(page, one ? "L_YOffset1" : "L_YOffset2");
  QSpinBox* y = MakeSpin(page, one ? "SE_YOffset1" : "SE_YOffset2", -TemplateOffsetLimit, TemplateOffsetLimit, 0);
  QLabel* colorLabel = MakeLabel(page, one ? "Label21" : "Label12");
  auto* color = new TColorPanel(page);
  color->setObjectName(one ? "P_Farbe1" : "P_Farbe2");
  color->Tag = side;

  grid->addWidget(marker, 0, 0);
  grid->addWidget(load, 0, 1);
  grid->addWidget(remove, 0, 2);
  grid->addWidget(name, 1, 0, 1, 3);
  grid->addWidget(shown, 2, 0, 1, 3);
  grid->addWidget(dpiLabel, 3, 0, 1, 2);
  grid->addWidget(dpi, 3, 2);
  grid->addWidget(xLabel, 4, 0, 1, 2);
  grid->addWidget(x, 4, 2);
  grid->addWidget(yLabel, 5, 0, 1, 2);
  grid->addWidget(y, 5, 2);
  grid->addWidget(colorLabel, 6, 0, 1, 2);
  grid->addWidget(color, 6, 2);
  // The empty row below the controls takes up spare height, so the rows above stay together.
  grid->setRowStretch(7, 1);

  (one ? P_Seite1 : P_Seite2) = marker;
  (one ? B_Suchen1 : B_Suchen) = load;
  (one ? B_Entfernen1 : B_Entfernen2) = remove;
  (one ? L_Dateiname1 : L_Dateiname2) = name;
  (one ? CB_Vorlage1 : CB_Vorlage2) = shown;
  (one ? Label20 : Label11) = dpiLabel;
  (one ? SE_DPI1 : SE_DPI2) = dpi;
  (one ? L_XOffset1 : L_XOffset2) = xLabel;
  (one ? SE_XOffset1 : SE_XOffset2) = x;
  (one ? L_YOffset1 : L_YOffset2) = yLabel;
  (one ? SE_YOffset1 : SE_YOffset2) = y;
  (one ? Label21 : Label12) = colorLabel;
  (one ? P_Farbe1 : P_Farbe2) = color;

  // The load button passes no side: B_SuchenClick takes it from the open tab. The remove button
  // captures its own side.
  connect(load, &QPushButton::clicked, this, [this] { B_SuchenClick(); });
  connect(remove, &QPushButton::clicked, this, [this, side] { RemoveTemplate(side); });
  // toggled and valueChanged fire for changes made by code as well as by the user;
  // RepaintIfVisible tells them apart by Updating.
  connect(shown, &QCheckBox::toggled, this, [this] { RepaintIfVisible(); });
  for (QSpinBox* s : {dpi, x, y})
    connect(s, &QSpinBox::valueChanged, this, [this] { RepaintIfVisible(); });
  color->OnClick = [this](TColorPanel* p) { P_FarbeClick(p); };
  return page;
}

void TVorlageDlg::BuildForm() {
  auto* column = new QVBoxLayout(this);
  Label1 = MakeLabel(this, "Label1");
  Label1->setWordWrap(true);
  column->addWidget(Label1);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  // The order is fixed: tab index + 1 is the side in B_SuchenClick, and RepaintIfVisible treats
  // index 0 as side 1.
  PageControl1->addTab(BuildPage(1), QString());
  PageControl1->addTab(BuildPage(2), QString());
  column->addWidget(PageControl1, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  buttons->addWidget(OKBtn);
  column->addLayout(buttons);
  // Edits act on the dialog's state as they are made, so OK has nothing left to apply and only
  // closes.
  connect(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
}

// Covers the fixed texts only. The "(no file)" text is set by UpdateControls, which has to run as
// well after a change of language.
void TVorlageDlg::SetLanguageTexts() {
  const int l = env_.Language;
  setWindowTitle(T("caption", l));
  Label1->setText(T("Label1", l));
  PageControl1->setTabText(0, T("page0", l));
  PageControl1->setTabText(1, T("page1", l));
  for (QPushButton* b : {B_Suchen1, B_Suchen}) b->setText(T("B_Suchen", l));
  for (QPushButton* b : {B_Entfernen1, B_Entfernen2}) b->setText(T("B_Entfernen", l));
  for (QCheckBox* c : {CB_Vorlage1, CB_Vorlage2}) c->setText(T("CB_Vorlage", l));
  for (QLabel* c : {Label20, Label11}) c->setText(T("Resolution", l));
  for (QLabel* c : {Label21, Label12}) c->setText(T("Color", l));
  for (QLabel* c : {L_XOffset1, L_XOffset2}) c->setText(T("XOffset", l));
  for (QLabel* c : {L_YOffset1, L_YOffset2}) c->setText(T("YOffset", l));
}

void TVorlageDlg::showEvent(QShowEvent* e) {
  // Layer colours may have changed while the dialog was hidden, and the side markers are coloured
  // from them.
  UpdateControls();
  QDialog::showEvent(e);
}

// fileName goes in as the stored or chosen name and comes out as the path really found, which may
// be a file of the same name in the project's folder.
bool TVorlageDlg::LoadPicture(QImage& bitmap, QString& fileName, int& dpi) {
  const QString projectFile = env_.ProjectFile ? env_.ProjectFile() : QString();
  const QString found = FindTemplateFile(fileName, projectFile);
  auto say = [this](const QString& text) {
    if (env_.Message) env_.Message(text);
  };
  if (found.isEmpty()) {
    say(TVorlageTexts::NotFound(fileName, env_.Language));
    return false;
  }
  TPictureRead read = ReadTemplatePicture(found);
  if (read.Status == TPictureStatus::TooLarge) {
    say(TVorlageTexts::TooLarge(found, read.Size, env_.Language));
    return false;
  }
  if (read.Status != TPictureStatus::Loaded) {
    say(TVorlageTexts::CannotRead(found, env_.Language));
    return false;
  }
  // The same suffix test as in ReadTemplatePicture: a name not ending in BMP, in either case, is
  // handled as JPEG.
  const bool bmp = QFileInfo(found).suffix().toUpper() == QLatin1String("BMP");
  // A BMP stores pixels per metre: 11811 * 2.54 / 100 = 299.9994, rounded to 300 dpi.
  dpi = bmp ? ReadBmpResolution(found) : ReadJpegResolution(found);
  // Zero stands for no usable resolution; DateiLaden replaces it with 300.
  if (dpi < 0 || dpi > 6000) dpi = 0;
  // The picture and name are handed over only here, after the last check that can fail.
  bitmap = std::move(read.Image);
  fileName = found;
  return true;
}

void TVorlageDlg::DateiLaden(int side, const QString& fileName) {
  if (side != 1 && side != 2) return;
  // Redraws the dialog at once, because the load below keeps the event loop from doing so.
  if (isVisible()) repaint();
  {
    TWaitCursor wait;
    // Loading goes into locals, so a file that fails leaves the side's present picture, name and
    // resolution in place.
    QImage picture;
    QString name = fileName;
    int dpi = 0;
    if (LoadPicture(picture, name, dpi)) {
      Bitmap(side) = std::move(picture);
      Lost(side) = {};
      // The old value is kept and put back, so a caller that already raised the flag does not find
      // it lowered.
      const bool was = std::exchange(Updating, true);
      // Values below 21 give 300, so a JPEG density of 1 becomes 300 while 72 stays 72. The spin
      // box caps the rest: 6000 ends as 2400.
      SE_DPI(side)->setValue(dpi < 21 ? 300 : dpi);
      CB_Vorlage(side)->setChecked(true);
      Updating = was;
      (side == 1 ? FileName1 : FileName2) = name;
    }
  }
  UpdateControls();
  // Updating is back to its former value by now, so the new picture, tick and resolution lead to
  // one request instead of several.
  RepaintIfVisible();
}

// Also drops a lost name, so that the next save writes no file for this side. Resolution, offsets
// and colour stay as they are; the box is unticked by UpdateControls once the picture is null.
void TVorlageDlg::RemoveTemplate(int side) {
  if (side != 1 && side != 2) return;
  Bitmap(side) = QImage();
  (side == 1 ? FileName1 : FileName2).clear();
  Lost(side) = {};
  UpdateControls();
  RepaintIfVisible();
}

// The spin boxes clamp what a record holds to 20 to 2400 dpi and -3000 to 3000 for the offsets, so
// a stored 0 dpi becomes 20. No repaint is requested here.
void TVorlageDlg::SetSideValues(int side, bool shown, int dpi, int offsetX, int offsetY, TColor color) {
  if (side != 1 && side != 2) return;
  const bool was = std::exchange(Updating, true);
  CB_Vorlage(side)->setChecked(shown);
  SE_DPI(side)->setValue(dpi);
  SE_XOffset(side)->setValue(offsetX);
  SE_YOffset(side)->setValue(offsetY);
  P_Farbe(side)->SetColor(color);
  Updating = was;
}

void TVorlageDlg::UpdateControls() {
  const bool was = std::exchange(Updating, true);
  for (int side = 1; side <= 2; ++side) {
    const bool loaded = !Bitmap(side).isNull();
    const bool one = side == 1;
    QLabel* name = one ? L_Dateiname1 : L_Dateiname2;
    name->setText(loaded ? FileName(side) : T("NoFile", env_.Language));
    name->setToolTip(loaded ? FileName(side) : QString());
    // The list type is spelled out because the entries are pointers to different widget classes,
    // from which no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{
             one ? B_Entfernen1 : B_Entfernen2, name, CB_Vorlage(side), SE_DPI(side), SE_XOffset(side),
             SE_YOffset(side), one ? Label20 : Label11, one ? L_XOffset1 : L_XOffset2,
             one ? L_YOffset1 : L_YOffset2})
      w->setEnabled(loaded);
    // This loses the tick of a picture that could not be loaded, which is why RestoreTemplateState
    // keeps it in Lost.
    if (!loaded) CB_Vorlage(side)->setChecked(false);
    // The colour applies to 1-bit pictures alone; ApplyMonochromeColors leaves others unchanged,
    // so the choice is hidden for them.
    const bool mono = loaded && IsMonochrome(Bitmap(side));
    (one ? Label21 : Label12)->setVisible(mono);
    P_Farbe(side)->setVisible(mono);
  }
  RepaintSideMarkers();
  Updating = was;
}

void TVorlageDlg::RepaintSideMarkers() {
  // The markers show each side's copper colour on the background colour, entry 0. Without a
  // context the default scheme stands in.
  const TFarbschema colors = env_.Ctx ? env_.Ctx->LayerColors : DefaultColorScheme();
  const std::array<std::pair<QLabel*, uint8_t>, 2> markers{{{P_Seite1, LayerC1}, {P_Seite2, LayerC2}}};
  for (const auto& [marker, layer] : markers) {
    QPalette p = marker->palette();
    p.setColor(QPalette::Window, ToQColor(colors[0]));
    p.setColor(QPalette::WindowText, ToQColor(colors[layer]));
    marker->setPalette(p);
    marker->update();
  }
}

// Asks for a redraw only if the open tab and the active layer belong to the same side. With tab 0
// open and LayerC2 active, an edit changes nothing in the view and no request is made.
void TVorlageDlg::RepaintIfVisible() {
  if (Updating || !env_.Ctx || !env_.RepaintView) return;
  const int layer = env_.Ctx->ActiveLayer;
  const bool page0 = PageControl1->currentIndex() == 0;
  const bool onSide = page0 ? (layer == LayerC1 || layer == LayerS1) : (layer == LayerC2 || layer == LayerS2);
  if (onSide) env_.RepaintView();
}

void TVorlageDlg::B_SuchenClick() {
  if (!env_.OpenFile) return;
  TFileRequest r;
  // The button text carries a mnemonic mark that a window title would show literally: "&Load
  // bitmap..." becomes "Load bitmap...".
  r.Title = T("B_Suchen", env_.Language).remove('&');
  r.Folder = Folder;
  r.Filter = FilterToQt(QStringLiteral("*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg;*.bmp"));
  const QString chosen = env_.OpenFile(this, r);
  if (chosen.isEmpty()) return;
  DateiLaden(PageControl1->currentIndex() + 1, chosen);
  // Set whether or not the load succeeded, so the next search starts where the user last looked.
  // Vorlage1Click copies it into the settings after the dialog closes.
  Folder = QFileInfo(chosen).absolutePath();
}

void TVorlageDlg::P_FarbeClick(TColorPanel* panel) {
  if (!panel || !env_.ChooseColor) return;
  const std::optional<TColor> c = env_.ChooseColor(this, panel->Color());
  if (!c) return;
  panel->SetColor(*c);
  // The repaint is enough to show the new colour, as painting reads it from the panel each time.
  RepaintIfVisible();
}
