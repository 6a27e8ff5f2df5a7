/*
 * Builds the drill options dialog and the drill list window in code, then captions their widgets
 * by object name from one table per window. In TLochDlg the widgets are the state: SetOptions
 * pushes a TExcellonOptions into them, Options reads one back, and SaveSettings stores what they
 * show at that moment. The list window computes no drill data itself; a toggled box calls
 * OnUpdateBohrListe, and the owner answers with ShowLines. Widgets must exist and carry their
 * names before ApplyCaptions runs.
 */
#include "production/dialogs/loch_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ini_file.h"

namespace {

// Control is the object name given to Named, or "Form" for the window title; Fallback is the text
// passed to DialogText along with the key.
struct TCaption {
  const char* Control;
  const char* Fallback;
};

// Sets the caption of every named child from key "form.control".
void ApplyCaptions(QDialog& dlg, const TDialogEnv& env, const char* form, const TCaption* begin,
                   const TCaption* end) {
  for (const TCaption* c = begin; c != end; ++c) {
    // For RB_MM32 the key becomes "LochDlg.RB_MM32". The form prefix keeps the CB_Vias of the two
    // windows apart.
    const QByteArray key = QByteArray(form) + '.' + c->Control;
    const QString t = DialogText(env, key.constData(), c->Fallback);
    if (QByteArrayView(c->Control) == "Form") {
      dlg.setWindowTitle(t);
      continue;
    }
    // The search descends into nested children, so widgets inside a group box are found too. With
    // no match w is null, the casts give null as well, and the row is skipped.
    QWidget* w = dlg.findChild<QWidget*>(QString::fromLatin1(c->Control));
    // QAbstractButton covers push buttons, check boxes and radio buttons in one case.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(t);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(t);
  }
}

// The parent decides more than ownership: Qt makes radio buttons with the same parent exclusive,
// so the unit and the side buttons each need a group box of their own as parent. Sharing one
// parent would leave a single choice for both.
template <class T>
T* Named(QWidget* parent, const char* name, QLayout* into) {
  auto* w = new T(parent);
  w->setObjectName(name);
  into->addWidget(w);
  return w;
}

// The new layout installs itself on the box, which is why callers can pass the box's layout() on
// to Named.
QGroupBox* Group(QWidget* parent, const char* name, QLayout* into) {
  auto* g = Named<QGroupBox>(parent, name, into);
  new QVBoxLayout(g);
  return g;
}

}  // namespace

// The order matters: captions are looked up by object name and SetOptions writes through the
// widget pointers, so BuildForm has to run first. The env parameter is moved from in the
// initialiser list, so the body uses env_.
TLochDlg::TLochDlg(TDialogEnv env, const TIniFile& settings, QWidget* parent)
    : QDialog(parent), env_(std::move(env)) {
  setObjectName("LochDlg");
  InstallContextHelp(this, env_, LochHelpTopic);
  BuildForm();
  ApplyLanguage();
  // Reading fills just the Format part. Selection, side and sorting keep the struct's defaults, so
  // a new dialog starts with both hole kinds selected, drilling from the top.
  TExcellonOptions o;
  const QString section = QString::fromLatin1(ExcellonSettingsSection);
  ReadExcellonSettings(o, [&](std::string_view key, bool def) {
    return settings.ReadBool(section, QString::fromLatin1(key), def);
  });
  SetOptions(o);
}

void TLochDlg::BuildForm() {
  auto* top = new QVBoxLayout(this);
  Named<QLabel>(this, "Label1", top);
  QGroupBox* sel = Group(this, "GroupBox3", top);
  CB_Bohrungen = Named<QCheckBox>(sel, "CB_Bohrungen", sel->layout());
  CB_Vias = Named<QCheckBox>(sel, "CB_Vias", sel->layout());
  QGroupBox* unit = Group(this, "GroupBox1", top);
  RB_MM32 = Named<QRadioButton>(unit, "RB_MM32", unit->layout());
  RB_MM33 = Named<QRadioButton>(unit, "RB_MM33", unit->layout());
  RB_Zoll = Named<QRadioButton>(unit, "RB_Zoll", unit->layout());
  QGroupBox* side = Group(this, "GroupBox2", top);
  RB_Best = Named<QRadioButton>(side, "RB_Best", side->layout());
  RB_Kupfer = Named<QRadioButton>(side, "RB_Kupfer", side->layout());
  RB_Kupfer_HPGL = Named<QRadioButton>(side, "RB_Kupfer_HPGL", side->layout());
  QGroupBox* special = Group(this, "GroupBox4", top);
  CB_Sortieren = Named<QCheckBox>(special, "CB_Sortieren", special->layout());
  CB_LeadingZero = Named<QCheckBox>(special, "CB_LeadingZero", special->layout());
  cb_MitKomma = Named<QCheckBox>(special, "cb_MitKomma", special->layout());
  CB_M71 = Named<QCheckBox>(special, "CB_M71", special->layout());
  CB_NoG90 = Named<QCheckBox>(special, "CB_NoG90", special->layout());
  CB_NoComments = Named<QCheckBox>(special, "CB_NoComments", special->layout());
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn = Named<QPushButton>(this, "OKBtn", buttons);
  Button2 = Named<QPushButton>(this, "Button2", buttons);
  top->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
  connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
  // No unit button is checked here; the constructor's SetOptions call picks one.
  CB_Bohrungen->setChecked(true);
  CB_Vias->setChecked(true);
  CB_Sortieren->setChecked(true);
  RB_Best->setChecked(true);
}

void TLochDlg::ApplyLanguage() {
  static const TCaption captions[] = {
      {"Form", "Excellon export"},
      {"Label1", "Drill data uses EXCELLON format."},
      {"GroupBox3", "Selection"},
      {"CB_Bohrungen", "Simple drillings"},
      {"CB_Vias", "Through-holes"},
      {"GroupBox1", "Unit of measurement"},
      {"RB_MM32", "mm (format 3.2)"},
      {"RB_MM33", "mm (format 3.3)"},
      {"RB_Zoll", "Inch (format 2.4)"},
      {"GroupBox2", "Drill from.."},
      {"RB_Best", "Top (default)"},
      {"RB_Kupfer", "Bottom (x-mirrored, Gerber comp.)"},
      {"RB_Kupfer_HPGL", "Bottom (x-mirrored, HPGL comp.)"},
      {"GroupBox4", "Special options"},
      {"CB_Sortieren", "Sort drillings"},
      {"CB_LeadingZero", "Delete leading zeros"},
      {"cb_MitKomma", "Output with decimal point"},
      {"CB_M71", "M71/72 instead of METRIC/INCH"},
      {"CB_NoG90", "Suppress G90 - code"},
      {"CB_NoComments", "Suppress comments"},
      {"OKBtn", "OK"},
      {"Button2", "&Cancel"},
  };
  ApplyCaptions(*this, env_, "LochDlg", std::begin(captions), std::end(captions));
}

// Both chains end in a default: with no button checked in its group, the side is Top and the unit
// is Inch24.
TExcellonOptions TLochDlg::Options() const {
  TExcellonOptions o;
  o.Bohrungen = CB_Bohrungen->isChecked();
  o.Vias = CB_Vias->isChecked();
  o.Side = RB_Kupfer->isChecked()        ? TDrillSide::Bottom
           : RB_Kupfer_HPGL->isChecked() ? TDrillSide::BottomHpgl
                                         : TDrillSide::Top;
  o.Sortieren = CB_Sortieren->isChecked();
  o.Format.Unit = RB_MM32->isChecked()   ? TDrillUnit::Mm32
                  : RB_MM33->isChecked() ? TDrillUnit::Mm33
                                         : TDrillUnit::Inch24;
  o.Format.LeadingZero = CB_LeadingZero->isChecked();
  o.Format.MitKomma = cb_MitKomma->isChecked();
  o.Format.M71 = CB_M71->isChecked();
  o.Format.NoG90 = CB_NoG90->isChecked();
  o.Format.NoComments = CB_NoComments->isChecked();
  return o;
}

// The inverse of Options. Checking one radio button unchecks its siblings, so the others need no
// setChecked(false).
void TLochDlg::SetOptions(const TExcellonOptions& o) {
  CB_Bohrungen->setChecked(o.Bohrungen);
  CB_Vias->setChecked(o.Vias);
  (o.Side == TDrillSide::Bottom ? RB_Kupfer : o.Side == TDrillSide::BottomHpgl ? RB_Kupfer_HPGL : RB_Best)
      ->setChecked(true);
  CB_Sortieren->setChecked(o.Sortieren);
  (o.Format.Unit == TDrillUnit::Mm32 ? RB_MM32 : o.Format.Unit == TDrillUnit::Mm33 ? RB_MM33 : RB_Zoll)
      ->setChecked(true);
  CB_LeadingZero->setChecked(o.Format.LeadingZero);
  cb_MitKomma->setChecked(o.Format.MitKomma);
  CB_M71->setChecked(o.Format.M71);
  CB_NoG90->setChecked(o.Format.NoG90);
  CB_NoComments->setChecked(o.Format.NoComments);
}

// The OK button only accepts the dialog; storing the options is up to the caller. Selection, side
// and sorting are not written.
void TLochDlg::SaveSettings(TIniFile& settings) const {
  const QString section = QString::fromLatin1(ExcellonSettingsSection);
  settings.BeginUpdate();
  WriteExcellonSettings(Options(), [&](std::string_view key, bool value) {
    settings.WriteBool(section, QString::fromLatin1(key), value);
  });
  settings.EndUpdate();
}

TBohrInfoDlg::TBohrInfoDlg(TDialogEnv env, QWidget* parent) : QDialog(parent), env_(std::move(env)) {
  setObjectName("BohrInfoDlg");
  auto* top = new QVBoxLayout(this);
  auto* boxes = new QHBoxLayout;
  CB_Bohrungen = Named<QCheckBox>(this, "CB_Bohrungen", boxes);
  CB_Vias = Named<QCheckBox>(this, "CB_Vias", boxes);
  top->addLayout(boxes);
  Memo1 = Named<QPlainTextEdit>(this, "Memo1", top);
  Memo1->setReadOnly(true);
  // The rows are aligned with blanks.
  Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QHBoxLayout;
  Button1 = Named<QPushButton>(this, "Button1", buttons);
  buttons->addStretch();
  OKBtn = Named<QPushButton>(this, "OKBtn", buttons);
  top->addLayout(buttons);
  // Set before the connects below, so building the window triggers no list update.
  CB_Bohrungen->setChecked(true);
  CB_Vias->setChecked(true);
  for (QCheckBox* b : {CB_Bohrungen, CB_Vias})
    connect(b, &QCheckBox::toggled, this, [this] {
      // Empty until the owner assigns it; calling an empty std::function would throw. The owner
      // receives the dialog itself and can read both boxes from it.
      if (OnUpdateBohrListe) OnUpdateBohrListe(*this);
    });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(OKBtn, &QPushButton::clicked, this, [this] { accept(); });
  static const TCaption captions[] = {
      {"Form", "Drillings"},
      {"Button1", "Clip&board..."},
      {"CB_Bohrungen", "Simple drillings"},
      {"CB_Vias", "Through-Hole pads"},
      {"OKBtn", "OK"},
  };
  ApplyCaptions(*this, env_, "BohrInfoDlg", std::begin(captions), std::end(captions));
}

// Replaces the whole memo; an empty list leaves it blank.
void TBohrInfoDlg::ShowLines(const QStringList& lines) {
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TBohrInfoDlg::Button1Click() {
  // Copies what the memo shows now, without asking the owner for a new list. The message is
  // optional: without an Inform callback the copy still takes place.
  QApplication::clipboard()->setText(Memo1->toPlainText());
  if (env_.Inform) env_.Inform(this, DrillListClipboardMessage(env_.Language));
}
