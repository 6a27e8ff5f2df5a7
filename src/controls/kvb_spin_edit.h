#pragma once
// The input control for lengths and other decimal values: an edit box, a wheel
// to drag or click, and an optional unit label. Lengths are held in mm; in mil
// mode the control shows and accepts mil and converts at its boundary.
//
// The owner takes its undo snapshot in OnBackup, which fires before the first
// change of each editing gesture; a stock spin box has no such moment.

#include "model/color.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <functional>

class TKvbSpinEdit;

using TKvbNotifyEvent = std::function<void(TKvbSpinEdit* sender)>;

// A left-button drag on some wheel is in progress, and whether that wheel
// steps coarsely; the help line reads both. Only one drag runs at a time.
extern bool SpinWheelDragging;
extern bool SpinWheelCoarse;

// Called with the control when a wheel drag starts and ends, so that the help
// line can switch to the wheel texts and back. Set by the main window.
extern std::function<void(QObject* sender)> SpinHintHandler;

// Where the controls read whether Ctrl is held at the moment of a step. The
// default asks the window system; tests script it.
extern std::function<bool()> SpinCtrlHeld;

// The edit: right-aligned, and it keeps Enter for itself so that Enter commits
// the value instead of pressing a dialog's default button.
class TMyEdit : public QLineEdit {
 public:
  explicit TMyEdit(QWidget* parent = nullptr);
  std::function<void()> OnEnterKey;
  std::function<void()> OnClick;
  std::function<void()> OnFocusIn;
  std::function<void()> OnFocusOut;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

// The wheel picture; it reports the mouse entering and leaving it.
class TMyImage : public QLabel {
 public:
  explicit TMyImage(QWidget* parent = nullptr);
  std::function<void()> OnCursorEnter;
  std::function<void()> OnCursorLeave;
  std::function<void(QMouseEvent*)> OnMouseDown;
  std::function<void(QMouseEvent*)> OnMouseMove;
  std::function<void(QMouseEvent*)> OnMouseUp;

 protected:
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class TKvbSpinEdit : public QFrame {
 public:
  explicit TKvbSpinEdit(QWidget* parent = nullptr);
  ~TKvbSpinEdit() override;

  float Min() const { return min_; }
  void SetMin(float v) { min_ = v; }
  float Max() const { return max_; }
  void SetMax(float v) { max_ = v; }
  float Step() const { return step_; }
  void SetStep(float v) { step_ = v; }
  int NachkommaStellen() const { return nachkommaStellen_; }
  void SetNachkommaStellen(int v) { nachkommaStellen_ = v; }

  // The committed value in mm; typed text counts only once the edit is left.
  // Reading turns every "," of the text into ".".
  float Value() const;
  // Clamps, commits and shows the value; fires no event.
  void SetValue(float mm);

  QString Text() const;
  void SetText(const QString& text);

  TColor EditTextColor() const { return editTextColor_; }
  void SetEditTextColor(TColor c);
  TColor EditBKColor() const { return editBKColor_; }
  void SetEditBKColor(TColor c);

  bool MIL() const { return mil_; }
  void SetMIL(bool on);
  bool MitEinheit() const { return mitEinheit_; }
  void SetMitEinheit(bool on);
  bool BigFont() const { return bigFont_; }
  void SetBigFont(bool on);

  // Set by the owner while a multiple selection holds differing values.
  bool Mixed = false;

  TKvbNotifyEvent OnEditChange;
  TKvbNotifyEvent OnEditEnter;
  TKvbNotifyEvent OnEditExit;
  TKvbNotifyEvent OnBackup;
  TKvbNotifyEvent OnRadMouseDown;
  TKvbNotifyEvent OnRadMouseUp;

  bool IsCoarse() const;
  void StepUp();
  void StepDown();

  // The parts, for the owner's layout and for tests.
  QLineEdit* Edit() const { return edit_; }
  QLabel* Wheel() const { return wheel_; }
  QLabel* UnitLabel() const { return unitLabel_; }
  QFrame* InnerPanel() const { return inner_; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void Fire(const TKvbNotifyEvent& ev) { if (ev) ev(this); }
  void ClickStep(bool up);
  double TextOrCommitted() const;
  void ShowCommitted();
  void DotsForCommas() const;
  void ApplyColors(TColor bk, TColor text);
  void ApplyFontSize();
  void Relayout();

  void WheelMouseDown(QMouseEvent* e);
  void WheelMouseMove(QMouseEvent* e);
  void WheelMouseUp(QMouseEvent* e);
  void EditEnter();
  void EditChange();
  void EditKeyEnter();
  void EditExit();

  float min_ = 0;
  float max_ = 99.9f;
  float step_ = 0.1f;
  int nachkommaStellen_ = 1;
  TColor editTextColor_ = 0x00FFFF;  // yellow
  TColor editBKColor_ = 0x000000;
  bool mil_ = false;
  bool mitEinheit_ = false;
  bool bigFont_ = false;

  double committed_ = 0;  // in the displayed unit
  // The mm settings while mil is shown.
  float savedMin_ = 0, savedMax_ = 0, savedStep_ = 0;
  int savedNachkomma_ = 0;
  // The colours to restore when the edit is left.
  TColor restoreBK_ = 0, restoreText_ = 0;
  int dragStartY_ = 0;
  bool dragChanged_ = false;
  bool backupPending_ = false;
  bool editing_ = false;

  QFrame* inner_;
  TMyEdit* edit_;
  TMyImage* wheel_;
  QLabel* unitLabel_;
  QPixmap rad1_, rad3_;
};
