/*
 * Lets the user type a grid pitch as number and unit, and assign such pitches to nine hotkeys.
 * While typing, the validator only checks the characters; whether the text is a number within the
 * limits is decided in OKBtnClick, which alone sets the tag. Changing the unit rewrites the text
 * through millimetres, with shownUnit_ telling which unit the text is still in. The hotkey dialog
 * borrows one TRasterDlg for all its rows: it fills it from the row's label, runs it, and takes
 * over its tag on OK.
 */
#include "app/raster_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/languages.h"
#include "model/grid_tag.h"
#include "model/types.h"
#include "production/dialogs/dialog_texts.h"

namespace {

// The separator is allowed on top of the six digits. ConvertGridText uses this same number as its
// digit budget, so that a converted text still passes AcceptGridText.
constexpr int MaxPlainChars = 6;
constexpr int MaxSeparatorChars = 7;

QString CancelText(int language) { return PickText(language, "&Abbrechen", "&Cancel", "&Annuler"); }

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The number of a typed text, read with the C locale; nothing for no number.
std::optional<double> TypedNumber(const QString& text, QChar sep) {
  QString s = text.trimmed();
  if (s.isEmpty()) return std::nullopt;
  for (QChar c : s)
    if (!IsDigit(c) && c != sep) return std::nullopt;
  s.replace(sep, QLatin1Char('.'));
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

QChar SystemSeparator() {
  const QString p = QLocale().decimalPoint();
  return p.isEmpty() ? QLatin1Char('.') : p[0];
}

}  // namespace

// Rewrites text in place while checking, so it may be partly changed even when the answer is
// false. With sep ",", "2.54" becomes "2,54"; "123456" and "12345.6" pass, "1234567" does not. An
// empty text passes, so the field can be cleared.
bool AcceptGridText(QString& text, QChar sep) {
  int seps = 0;
  for (QChar& c : text) {
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) c = sep;
    if (c == sep) ++seps;
    else if (!IsDigit(c)) return false;
  }
  if (seps > 1) return false;
  return text.size() <= (seps ? MaxSeparatorChars : MaxPlainChars);
}

QValidator::State TGridTextValidator::validate(QString& input, int&) const {
  // There is no Intermediate state: unfinished texts such as "" or "2." are Acceptable here and
  // are judged on OK.
  return AcceptGridText(input, sep_) ? Acceptable : Invalid;
}

QString ConvertGridText(const QString& text, int fromUnit, int toUnit, QChar sep) {
  const std::optional<double> v = TypedNumber(text, sep);
  if (!v) return text;
  const double x = GridValueFromMm(GridValueToMm(*v, fromUnit), toUnit);
  // Counts the digits before the separator; a value below 1 counts as one digit, for its leading
  // 0.
  int intDigits = 1;
  for (double t = std::trunc(std::fabs(x)); t >= 10.0; t = std::trunc(t / 10.0)) ++intDigits;
  // Four decimals, but no more digits than a tag holds.
  const int decimals = std::clamp(MaxPlainChars - intDigits, 0, 4);
  // Rounds at the last decimal kept. 1 mil is 0.0254 mm: one whole digit, four decimals, 254 /
  // 10000, text "0.0254". 0.001 mm is about 0.03937 mil and becomes "0.0394", so converting there
  // and back can change a value.
  const double scale = std::pow(10.0, decimals);
  QString s = QString::number(double(RoundHalfEven64(x * scale)) / scale, 'f', decimals);
  // Zeros are stripped only after a decimal point; with 0 decimals the zeros of "100000" belong to
  // the number.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  return s.replace(QLatin1Char('.'), sep);
}

TRasterDlg::TRasterDlg(TRasterDlgEnv env, QWidget* parent)
    : QDialog(parent), env_(std::move(env)),
      sep_(env_.DecimalSeparator.isNull() ? SystemSeparator() : env_.DecimalSeparator) {
  setObjectName(QStringLiteral("TRasterDlg"));
  const int lang = env_.Language;
  setWindowTitle(PickText(lang, "Neues Raster", "New grid", "Nouvelle grille"));
  E_Raster = new QLineEdit(this);
  E_Raster->setObjectName(QStringLiteral("E_Raster"));
  E_Raster->setValidator(new TGridTextValidator(sep_, E_Raster));
  CB_Einheit = new QComboBox(this);
  CB_Einheit->setObjectName(QStringLiteral("CB_Einheit"));
  // The position in this list is the unit number used by the conversions, EncodeGridTag and the
  // tables in LimitMessage, so the order must stay millimetre, micrometre, mil.
  CB_Einheit->addItems({QLatin1String(MillimetreSymbol), QString::fromUtf8(MicrometreSymbol),
                        QLatin1String(MilSymbol)});
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(CancelText(lang), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

  auto* row = new QHBoxLayout();
  row->addWidget(E_Raster, 1);
  row->addWidget(CB_Einheit);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addLayout(buttons);

  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after addItems, which selects the first entry and would otherwise already run the
  // conversion.
  connect(CB_Einheit, &QComboBox::currentIndexChanged, this, [this](int i) { CB_EinheitChange(i); });
  TDialogEnv help;
  help.Help = env_.Help;
  InstallContextHelp(this, help, RasterHelpTopic);
}

double TRasterDlg::ValueMm() const {
  const std::optional<double> v = TypedNumber(E_Raster->text(), sep_);
  return v ? GridValueToMm(*v, CB_Einheit->currentIndex()) : 0.0;
}

void TRasterDlg::CB_EinheitChange(int index) {
  // The box already shows the new unit here, so the old one has to come from shownUnit_, which is
  // updated only after the conversion.
  E_Raster->setText(ConvertGridText(E_Raster->text(), shownUnit_, index, sep_));
  shownUnit_ = index;
  E_Raster->selectAll();
  E_Raster->setFocus();
}

void TRasterDlg::SetFromPitchText(const QString& text) {
  // Cutting at "(" matters for the unit as well: in "2.54 mm (100 mil)" the search below would
  // otherwise find mil. Here it gives millimetres and "2.54"; a text naming no known unit also
  // counts as millimetres.
  const QString part = text.section(QLatin1Char('('), 0, 0).trimmed();
  int unit = GridUnitMm;
  if (part.contains(QLatin1String(MilSymbol))) unit = GridUnitMil;
  else if (part.contains(QString::fromUtf8(MicrometreSymbol))) unit = GridUnitMicrometre;
  {
    // The number is already in this unit: nothing to convert.
    const QSignalBlocker block(CB_Einheit);
    CB_Einheit->setCurrentIndex(unit);
  }
  // The blocked signal skips CB_EinheitChange, so shownUnit_ is set by hand; left stale, the next
  // unit change would convert from the wrong unit.
  shownUnit_ = unit;
  E_Raster->setText(part.section(QLatin1Char(' '), 0, 0));
}

QString TRasterDlg::LimitMessage(bool below) const {
  // Display texts of MinGridMm and MaxGridMm in each unit, in the order of the unit box. The check
  // itself uses the constants, so both have to change together.
  static const char* const minimum[] = {"0.001 mm", "1 \u00B5m", "0.03937 mil"};
  static const char* const maximum[] = {"10 mm", "10000 \u00B5m", "393.7 mil"};
  const int unit = std::clamp(CB_Einheit->currentIndex(), 0, 2);
  const QString limit = QString::fromUtf8(below ? minimum[unit] : maximum[unit]);
  const QString text =
      below ? PickText(env_.Language, "Das Raster darf nicht kleiner sein als %1.",
                 "The grid pitch must be at least %1.", "Le pas de la grille doit être d'au moins %1.")
            : PickText(env_.Language, "Das Raster darf nicht größer sein als %1.",
                 "The grid pitch must not be larger than %1.", "Le pas de la grille ne doit pas dépasser %1.");
  return text.arg(limit);
}

void TRasterDlg::OKBtnClick() {
  const double mm = ValueMm();
  // A text that no tag can hold counts as no number.
  const std::optional<int32_t> tag = EncodeGridTag(E_Raster->text(), CB_Einheit->currentIndex(), sep_);
  // An empty or unreadable text gets the same message as a pitch that is too small.
  const bool below = !tag || mm < MinGridMm;
  if (below || mm > MaxGridMm) {
    if (env_.Message)
      env_.Message(this, {env_.Title, LimitMessage(below), TPromptIcon::Warning, TPromptButtons::Ok});
    return;
  }
  // Set only on acceptance, so a refused or cancelled entry leaves the tag of the last OK in
  // place.
  tag_ = *tag;
  accept();
}

// Keeps the pointer to the grid dialog without owning it, so that dialog must outlive this one's
// use. It may be null: Load then uses "." as separator and the change buttons do nothing.
TRasterHotkeysDlg::TRasterHotkeysDlg(TRasterDlg* rasterDlg, const TRasterDlgEnv& env, QWidget* parent)
    : QDialog(parent), rasterDlg_(rasterDlg) {
  setObjectName(QStringLiteral("TRasterHotkeysDlg"));
  const int lang = env.Language;
  setWindowTitle(PickText(lang, "Rasterwerte für Tasten 1..9", "Grid values for Keys 1..9",
                    "Valeurs de grille pour touches 1..9"));
  auto* grid = new QGridLayout();
  auto* keyHead = new QLabel(PickText(lang, "Taste", "Key", "Touche"), this);
  keyHead->setObjectName(QStringLiteral("Label1"));
  auto* gridHead = new QLabel(PickText(lang, "Raster", "Grid", "Grille"), this);
  gridHead->setObjectName(QStringLiteral("Label2"));
  grid->addWidget(keyHead, 0, 0);
  grid->addWidget(gridHead, 0, 1);
  for (int i = 0; i < 9; ++i) {
    grid->addWidget(new QLabel(QString::number(i + 1), this), i + 1, 0);
    L[size_t(i)] = new QLabel(this);
    L[size_t(i)]->setObjectName(QStringLiteral("L_%1").arg(i + 1));
    L[size_t(i)]->setMinimumWidth(110);
    grid->addWidget(L[size_t(i)], i + 1, 1);
    SB[size_t(i)] = new QPushButton(PickText(lang, "Ändern...", "Change...", "Changer..."), this);
    SB[size_t(i)]->setObjectName(QStringLiteral("SB_%1").arg(i + 1));
    grid->addWidget(SB[size_t(i)], i + 1, 2);
    connect(SB[size_t(i)], &QPushButton::clicked, this, [this, i] { SBClick(i); });
  }
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(CancelText(lang), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  RunGridDialog = [](TRasterDlg& dlg) { return dlg.exec() == QDialog::Accepted; };
}

// Call it before each opening: SBClick changes tags_ directly and Cancel does not undo that, so
// Tags holds the user's choice only after an accepted run.
void TRasterHotkeysDlg::Load(const std::array<int32_t, 9>& tags, bool useMil) {
  tags_ = tags;
  useMil_ = useMil;
  const QChar sep = rasterDlg_ ? rasterDlg_->DecimalSeparator() : QLatin1Char('.');
  for (size_t i = 0; i < tags_.size(); ++i) {
    L[i]->setText(GridTagText(tags_[i], useMil, sep));
    L[i]->setProperty("Tag", tags_[i]);
  }
}

void TRasterHotkeysDlg::SBClick(int index) {
  if (!rasterDlg_ || index < 0 || index > 8 || !RunGridDialog) return;
  QLabel* label = L[size_t(index)];
  // The label was written with the grid dialog's own separator, so its number can be read back
  // there.
  rasterDlg_->SetFromPitchText(label->text());
  if (!RunGridDialog(*rasterDlg_)) return;
  tags_[size_t(index)] = rasterDlg_->GridTag();
  // The text is made again from the tag with the mil setting of the last Load, so the row is
  // formatted like the other eight, whatever unit was chosen in the grid dialog.
  label->setText(GridTagText(tags_[size_t(index)], useMil_, rasterDlg_->DecimalSeparator()));
  label->setProperty("Tag", tags_[size_t(index)]);
}
