#pragma once
// The grid dialog TRasterDlg (a pitch typed as number and unit, kept as the
// GridTag of what was typed) and the dialog of the nine grid hotkeys.

#include <QDialog>
#include <QValidator>
#include <array>
#include <cstdint>
#include <functional>

#include "app/prompts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

inline constexpr int RasterHelpTopic = 7;
// The pitches the dialog takes, in millimetres.
inline constexpr double MinGridMm = 0.001;
inline constexpr double MaxGridMm = 10.0;

struct TRasterDlgEnv {
  int Language = 1;
  QString Title;  // of the warning boxes: the product name
  std::function<TPromptAnswer(QWidget*, const TMessageRequest&)> Message;
  // Context help: the main window opens the topic.
  std::function<void(int topic)> Help;
  // Null: the system's decimal separator.
  QChar DecimalSeparator;
};

// The typing rules of the pitch edit, on the text a key would leave: "," and
// "." become sep; digits and one separator only; at most 6 characters, 7
// with the separator. Returns false when the key is refused.
bool AcceptGridText(QString& text, QChar sep);

// The text of the edit after the unit box changed from one unit to another:
// the value converted, to 4 decimals and at most 6 significant digits so
// that it can still be typed and stored. A text that is no number stays.
QString ConvertGridText(const QString& text, int fromUnit, int toUnit, QChar sep);

class TGridTextValidator : public QValidator {
 public:
  TGridTextValidator(QChar sep, QObject* parent) : QValidator(parent), sep_(sep) {}
  State validate(QString& input, int& pos) const override;

 private:
  QChar sep_;
};

class TRasterDlg : public QDialog {
 public:
  explicit TRasterDlg(TRasterDlgEnv env, QWidget* parent = nullptr);

  QLineEdit* E_Raster;
  QComboBox* CB_Einheit;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  QChar DecimalSeparator() const { return sep_; }
  // The typed number in millimetres; 0 when it is no number.
  double ValueMm() const;
  // The tag of the accepted pitch (0 before the first OK).
  int32_t GridTag() const { return tag_; }
  // From a pitch text such as "2.54 mm (100 mil)": the part before "(",
  // the unit it names, the number before the first blank.
  void SetFromPitchText(const QString& text);
  // Accepts within the limits; otherwise a warning and the dialog stays.
  void OKBtnClick();

 private:
  void CB_EinheitChange(int index);
  QString LimitMessage(bool below) const;

  TRasterDlgEnv env_;
  QChar sep_;
  int shownUnit_ = 0;
  int32_t tag_ = 0;
};

class TRasterHotkeysDlg : public QDialog {
 public:
  TRasterHotkeysDlg(TRasterDlg* rasterDlg, const TRasterDlgEnv& env, QWidget* parent = nullptr);

  std::array<QLabel*, 9> L{};        // L_1 .. L_9
  std::array<QPushButton*, 9> SB{};  // SB_1 .. SB_9
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

  // What the labels show when the dialog opens.
  void Load(const std::array<int32_t, 9>& tags, bool useMil);
  // The labels' tags, taken back on OK.
  const std::array<int32_t, 9>& Tags() const { return tags_; }
  void SBClick(int index);
  // Runs the grid dialog modally; true is OK. Tests may replace it.
  std::function<bool(TRasterDlg&)> RunGridDialog;

 private:
  TRasterDlg* rasterDlg_;
  std::array<int32_t, 9> tags_{};
  bool useMil_ = false;
};
