#pragma once
// The template dialog: one scanned picture per board side with its
// resolution, offsets and (for monochrome pictures) colour. One instance
// lives for the whole run; the main window paints the pictures it holds.

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "app/prompts.h"
#include "model/color.h"
#include "model/context.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

inline constexpr int VorlageHelpTopic = 33;
inline constexpr int TemplateDpiMin = 20;
inline constexpr int TemplateDpiMax = 2400;
inline constexpr int TemplateDpiDefault = 600;
inline constexpr int TemplateOffsetLimit = 3000;  // 1/10 mm either way
inline constexpr TColor TemplateDefaultColor = 0x00FF00;  // clLime

// What the dialog needs from the program around it; the main window fills
// it, tests script it.
struct TVorlageEnv {
  int Language = 1;
  const TContext* Ctx = nullptr;  // active layer and colours
  // The project file, beside which a lost picture is looked for.
  std::function<QString()> ProjectFile;
  std::function<void(const QString& text)> Message;
  std::function<QString(QWidget* parent, const TFileRequest&)> OpenFile;
  // The colour dialog preset with a colour; none: cancelled.
  std::function<std::optional<TColor>(QWidget* parent, TColor preset)> ChooseColor;
  std::function<void()> RepaintView;
  std::function<void(int topic)> Help;
};

// The messages of a picture that cannot be used, in the language given.
struct TVorlageTexts {
  static QString NotFound(const QString& path, int language);
  static QString CannotRead(const QString& path, int language);
  static QString TooLarge(const QString& path, QSize size, int language);
};

// A panel that shows a colour and reports clicks.
class TColorPanel : public QFrame {
 public:
  explicit TColorPanel(QWidget* parent = nullptr);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  int Tag = 0;
  std::function<void(TColorPanel*)> OnClick;

 protected:
  void mousePressEvent(class QMouseEvent* e) override;

 private:
  TColor color_ = TemplateDefaultColor;
};

class TVorlageDlg : public QDialog {
 public:
  explicit TVorlageDlg(TVorlageEnv env, QWidget* parent = nullptr);

  // side 1 or 2
  void DateiLaden(int side, const QString& fileName);
  // False (with a message) when the file is missing, unreadable or too large;
  // then bitmap and fileName are untouched.
  bool LoadPicture(QImage& bitmap, QString& fileName, int& dpi);
  void RemoveTemplate(int side);
  void UpdateControls();
  void SetLanguageTexts();
  void RepaintIfVisible();
  void B_SuchenClick();
  void P_FarbeClick(TColorPanel* panel);
  // Tests script the file chooser and the colour dialog here.
  TVorlageEnv& Env() { return env_; }

  QImage& Bitmap(int side) { return side == 1 ? Bitmap1 : Bitmap2; }
  const QString& FileName(int side) const { return side == 1 ? FileName1 : FileName2; }
  QCheckBox* CB_Vorlage(int side) const { return side == 1 ? CB_Vorlage1 : CB_Vorlage2; }
  QSpinBox* SE_DPI(int side) const { return side == 1 ? SE_DPI1 : SE_DPI2; }
  QSpinBox* SE_XOffset(int side) const { return side == 1 ? SE_XOffset1 : SE_XOffset2; }
  QSpinBox* SE_YOffset(int side) const { return side == 1 ? SE_YOffset1 : SE_YOffset2; }
  TColorPanel* P_Farbe(int side) const { return side == 1 ? P_Farbe1 : P_Farbe2; }
  // A board's picture that could not be loaded when the board became
  // current: its name and shown flag are kept, so that saving the project does
  // not drop them. Cleared by a load or a removal on that side.
  struct TLostTemplate {
    QString File;
    bool Shown = false;
  };
  TLostTemplate& Lost(int side) { return lost_[side == 1 ? 0 : 1]; }
  // Sets what a board record holds, with the updating flag on.
  void SetSideValues(int side, bool shown, int dpi, int offsetX, int offsetY, TColor color);

  QImage Bitmap1, Bitmap2;
  QString FileName1, FileName2;
  QString Folder;
  bool Updating = false;

  QTabWidget* PageControl1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel *P_Seite1 = nullptr, *P_Seite2 = nullptr;
  QPushButton *B_Suchen1 = nullptr, *B_Suchen = nullptr;
  QPushButton *B_Entfernen1 = nullptr, *B_Entfernen2 = nullptr;
  QLabel *L_Dateiname1 = nullptr, *L_Dateiname2 = nullptr;
  QCheckBox *CB_Vorlage1 = nullptr, *CB_Vorlage2 = nullptr;
  QSpinBox *SE_DPI1 = nullptr, *SE_DPI2 = nullptr;
  QSpinBox *SE_XOffset1 = nullptr, *SE_XOffset2 = nullptr;
  QSpinBox *SE_YOffset1 = nullptr, *SE_YOffset2 = nullptr;
  QLabel *Label20 = nullptr, *Label11 = nullptr;  // resolution
  QLabel *Label21 = nullptr, *Label12 = nullptr;  // colour
  QLabel *L_XOffset1 = nullptr, *L_XOffset2 = nullptr, *L_YOffset1 = nullptr, *L_YOffset2 = nullptr;
  TColorPanel *P_Farbe1 = nullptr, *P_Farbe2 = nullptr;
  QPushButton* OKBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BuildForm();
  QWidget* BuildPage(int side);
  void RepaintSideMarkers();
  TVorlageEnv env_;
  TLostTemplate lost_[2];
};
