#pragma once
// An edit box for a decimal value with a fixed number of decimals and a pair
// of repeating arrow buttons at its right edge (text heights and widths).

#include <QLineEdit>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <functional>

// A button that repeats its click while held: the first repeat after 400 ms,
// then every 100 ms, and the ordinary click on release over the button.
class TTimerSpeedButton : public QToolButton {
 public:
  explicit TTimerSpeedButton(QWidget* parent = nullptr);
  bool RepeatAllowed() const { return autoRepeat(); }
  void SetRepeatAllowed(bool on);
  bool DrawFocusRect() const { return drawFocusRect_; }
  void SetDrawFocusRect(bool on);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool drawFocusRect_ = false;
};

class TMySpinButton : public QWidget {
 public:
  explicit TMySpinButton(QWidget* parent = nullptr);

  // A null picture brings back the default arrow.
  void SetUpGlyph(const QPixmap& pm);
  void SetDownGlyph(const QPixmap& pm);
  QPixmap UpGlyph() const { return upGlyph_; }
  QPixmap DownGlyph() const { return downGlyph_; }

  // Where the focus goes when a button is pressed.
  QWidget* FocusControl = nullptr;

  std::function<void()> OnUpClick;
  std::function<void()> OnDownClick;

  TTimerSpeedButton* UpButton() const { return up_; }
  TTimerSpeedButton* DownButton() const { return down_; }
  TTimerSpeedButton* FocusedButton() const { return focused_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Layout();
  void SetFocusedButton(TTimerSpeedButton* b);
  void ButtonPressed(TTimerSpeedButton* b);
  void Click(TTimerSpeedButton* b);

  TTimerSpeedButton* up_;
  TTimerSpeedButton* down_;
  TTimerSpeedButton* focused_;
  QPixmap upGlyph_, downGlyph_;
};

class TMySpinEdit : public QLineEdit {
 public:
  explicit TMySpinEdit(QWidget* parent = nullptr);
  ~TMySpinEdit() override;

  float MinValue() const { return minValue_; }
  void SetMinValue(float v) { minValue_ = v; }
  float MaxValue() const { return maxValue_; }
  void SetMaxValue(float v) { maxValue_ = v; }
  float Increment() const { return increment_; }
  void SetIncrement(float v) { increment_ = v; }
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool on);
  int NachkommaStellen() const { return nachkommaStellen_; }
  void SetNachkommaStellen(int v) { nachkommaStellen_ = v; }
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool on) { autoSelect_ = on; }

  // Read through the text (every "," becomes "." in it first); a text that
  // does not read as a number counts as MinValue.
  float Value();
  // Clamped unless both limits are equal, shown with NachkommaStellen decimals.
  void SetValue(float v);

  virtual bool IsValidChar(QChar c) const;
  virtual void UpClick();
  virtual void DownClick();

  TMySpinButton* Button() const { return button_; }
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  float CheckValue(float v) const;
  bool MayPasteOrCut() const { return editorEnabled_ && !isReadOnly(); }
  int MinHeight() const;
  void Layout();

  float minValue_ = 0;
  float maxValue_ = 0;
  float increment_ = 0.1f;
  bool editorEnabled_ = true;
  int nachkommaStellen_ = 0;
  bool autoSelect_ = true;
  TMySpinButton* button_;
};
