/*
 * A decimal edit box that keeps its value nowhere but in its text, with a pair of repeating arrow
 * buttons inside its right edge. A press on an arrow first settles the focus through the event
 * filter; the button's clicked signal then runs Click, which calls a hook that leads to the edit's
 * UpClick or DownClick. A step reads the text with Value, adds or subtracts the increment and
 * writes the result back with SetValue, which clamps and formats it. Typing is filtered by
 * character; the limits are applied when the focus moves on.
 */
#include "decimal_spin_edit.h"

#include "controls/spin_math.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QtDebug>

#include <algorithm>
#include <exception>

namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
constexpr int kMinButtonWidth = 15;

// False when the focus changes because another window or a popup took or gave it back. Both focus
// handlers use it, so switching windows neither reselects the text nor clamps a half-typed number.
bool LeavesWithinForm(const QFocusEvent* e) {
  return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

}  // namespace

// ---------------------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(QWidget* parent) : QToolButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(false);
  setAutoRepeatDelay(kRepeatDelayMs);
  setAutoRepeatInterval(kRepeatIntervalMs);
}

void TTimerSpeedButton::SetRepeatAllowed(bool on) { setAutoRepeat(on); }

void TTimerSpeedButton::SetDrawFocusRect(bool on) {
  if (on == drawFocusRect_) return;
  drawFocusRect_ = on;
  update();
}

void TTimerSpeedButton::paintEvent(QPaintEvent* e) {
  QToolButton::paintEvent(e);
  if (!drawFocusRect_) return;
  QStylePainter p(this);
  QStyleOptionFocusRect opt;
  opt.initFrom(this);
  opt.rect = rect().adjusted(3, 3, -3, -3);
  if (isDown()) opt.rect.translate(1, 1);
  p.drawPrimitive(QStyle::PE_FrameFocusRect, opt);
}

// ---------------------------------------------------------------------------

TMySpinButton::TMySpinButton(QWidget* parent)
    : QWidget(parent), up_(new TTimerSpeedButton(this)), down_(new TTimerSpeedButton(this)), focused_(up_) {
  // Tab and clicks do not bring the focus here; ButtonPressed sets it explicitly.
  setFocusPolicy(Qt::NoFocus);
  setMinimumWidth(kMinButtonWidth);
  for (TTimerSpeedButton* b : {up_, down_}) {
    b->SetRepeatAllowed(true);
    b->installEventFilter(this);
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { Click(b); });
  }
  SetUpGlyph(QPixmap());
  SetDownGlyph(QPixmap());
  resize(20, 25);
  Layout();
}

void TMySpinButton::SetUpGlyph(const QPixmap& pm) {
  upGlyph_ = pm;
  if (pm.isNull()) {
    up_->setIcon(QIcon());
    up_->setArrowType(Qt::UpArrow);
  } else {
    up_->setArrowType(Qt::NoArrow);
    up_->setIcon(QIcon(pm));
  }
}

void TMySpinButton::SetDownGlyph(const QPixmap& pm) {
  downGlyph_ = pm;
  if (pm.isNull()) {
    down_->setIcon(QIcon());
    down_->setArrowType(Qt::DownArrow);
  } else {
    down_->setArrowType(Qt::NoArrow);
    down_->setIcon(QIcon(pm));
  }
}

void TMySpinButton::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
}

void TMySpinButton::Layout() {
  // An odd height leaves the last pixel row free.
  const int half = height() / 2;
  // At height 25 both buttons get 12 rows, starting at 0 and 12, and row 24 stays free.
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), half);
}

// Moves the mark that Space acts on. Its rectangle shows only while this widget has the focus
// itself, not while FocusControl has it.
void TMySpinButton::SetFocusedButton(TTimerSpeedButton* b) {
  if (b == focused_) return;
  focused_->SetDrawFocusRect(false);
  focused_ = b;
  if (hasFocus()) focused_->SetDrawFocusRect(true);
}

void TMySpinButton::Click(TTimerSpeedButton* b) {
  // A failing click must not keep the button repeating; the error cannot
  // travel on through the event loop, so it ends here with a warning.
  try {
    if (b == up_) {
      if (OnUpClick) OnUpClick();
    } else if (OnDownClick) {
      OnDownClick();
    }
  } catch (const std::exception& ex) {
    // Clearing the down state stops the repeat timer; after a key press the button is not down and
    // nothing changes.
    b->setDown(false);
    qWarning("spin button click failed: %s", ex.what());
  } catch (...) {
    b->setDown(false);
    qWarning("spin button click failed");
  }
}

// Runs before the button handles the press. If FocusControl is missing, disabled, hidden or takes
// no focus, this widget takes it and its arrow keys and Space work.
void TMySpinButton::ButtonPressed(TTimerSpeedButton* b) {
  SetFocusedButton(b);
  if (FocusControl && FocusControl->isEnabled() && FocusControl->isVisible() &&
      FocusControl->focusPolicy() != Qt::NoFocus)
    FocusControl->setFocus(Qt::MouseFocusReason);
  else
    setFocus(Qt::MouseFocusReason);
}

bool TMySpinButton::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    if (watched == up_) ButtonPressed(up_);
    if (watched == down_) ButtonPressed(down_);
  }
  return QWidget::eventFilter(watched, e);
}

void TMySpinButton::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Space:
      Click(focused_);
      return;
    case Qt::Key_Up:
      SetFocusedButton(up_);
      Click(up_);
      return;
    case Qt::Key_Down:
      SetFocusedButton(down_);
      Click(down_);
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void TMySpinButton::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  focused_->SetDrawFocusRect(true);
}

void TMySpinButton::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  focused_->SetDrawFocusRect(false);
}

// ---------------------------------------------------------------------------

TMySpinEdit::TMySpinEdit(QWidget* parent) : QLineEdit(parent), button_(new TMySpinButton(this)) {
  button_->resize(15, 17);
  button_->FocusControl = this;
  // The lambdas call virtual methods at click time, so an override in a subclass is reached.
  button_->OnUpClick = [this] { UpClick(); };
  button_->OnDownClick = [this] { DownClick(); };
  setText(QStringLiteral("0"));
  setMinimumHeight(MinHeight());
  Layout();
}

// The button is a child and is deleted after this body, so its hooks are emptied before they could
// call into a destroyed edit.
TMySpinEdit::~TMySpinEdit() {
  button_->OnUpClick = nullptr;
  button_->OnDownClick = nullptr;
}

void TMySpinEdit::SetEditorEnabled(bool on) {
  editorEnabled_ = on;
  // A drop inserts text like a paste, so it follows the same condition.
  setAcceptDrops(MayPasteOrCut());
}

// Equal limits, as in the initial 0 and 0, mean no limits. Otherwise the minimum must lie below
// the maximum, as std::clamp requires.
float TMySpinEdit::CheckValue(float v) const {
  if (minValue_ == maxValue_) return v;
  return std::clamp(v, minValue_, maxValue_);
}

// The result is not clamped: with limits 1 and 5, a typed 9 reads as 9 until SetValue runs.
float TMySpinEdit::Value() {
  QString t = text();
  if (t.contains(QLatin1Char(','))) {
    // setText moves the caret to the end; the swap keeps the length, so the old position still
    // fits.
    const int caret = cursorPosition();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    setText(t);
    setCursorPosition(caret);
  }
  // Unreadable text ("", "-", "1.2.3") counts as the lower limit.
  return float(ParseDecimal(t).value_or(minValue_));
}

// Digits that the formatting drops are lost, since the next Value reads the text.
void TMySpinEdit::SetValue(float v) { setText(FormatFixed(CheckValue(v), nachkommaStellen_)); }

// Control characters pass even with the editor disabled, except Return, and Backspace needs the
// editor enabled. Where a sign or separator stands is not checked.
bool TMySpinEdit::IsValidChar(QChar c) const {
  const char16_t u = c.unicode();
  if (u < 0x20 || u == 0x7F) return u != u'\r' && (editorEnabled_ || u != u'\b');
  const bool allowed = (u >= u'0' && u <= u'9') || u == u'+' || u == u',' || u == u'-' || u == u'.';
  return allowed && editorEnabled_;
}

void TMySpinEdit::UpClick() {
  if (isReadOnly())
    QApplication::beep();
  else
    SetValue(float(double(Value()) + double(increment_)));
}

void TMySpinEdit::DownClick() {
  if (isReadOnly())
    QApplication::beep();
  else
    SetValue(float(double(Value()) - double(increment_)));
}

void TMySpinEdit::keyPressEvent(QKeyEvent* e) {
  // Tested first, because the control characters of these shortcuts would pass IsValidChar below.
  if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
    if (MayPasteOrCut())
      QLineEdit::keyPressEvent(e);
    else
      e->accept();
    return;
  }
  switch (e->key()) {
    case Qt::Key_Up:
      UpClick();
      break;
    case Qt::Key_Down:
      DownClick();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Not a character of ours: left to the dialog (its default button).
      e->ignore();
      return;
    // Its text is empty or 0x7F, and neither is stopped by the character check, so the test is
    // made here.
    case Qt::Key_Delete:
      // Deleting is typing too.
      if (!editorEnabled_) {
        QApplication::beep();
        e->accept();
        return;
      }
      break;
    default:
      break;
  }
  const QString t = e->text();
  if (!t.isEmpty()) {
    for (QChar c : t) {
      if (!IsValidChar(c)) {
        QApplication::beep();
        e->accept();
        return;
      }
    }
    if (t.contains(QLatin1Char(','))) {
      QString dotted = t;
      dotted.replace(QLatin1Char(','), QLatin1Char('.'));
      // The comma goes on as a point in a second event. Its accepted state is copied back, since
      // Qt looks at the original.
      QKeyEvent dot(e->type(), Qt::Key_Period, e->modifiers(), dotted, e->isAutoRepeat(), ushort(e->count()));
      QLineEdit::keyPressEvent(&dot);
      e->setAccepted(dot.isAccepted());
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TMySpinEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // While a mouse button is held, the click places the caret and a full selection would disturb
  // it.
  if (LeavesWithinForm(e) && autoSelect_ && QGuiApplication::mouseButtons() == Qt::NoButton) selectAll();
}

void TMySpinEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (!LeavesWithinForm(e)) return;
  const float v = Value();
  // Text within the limits stays as typed, without reformatting; with limits 1 and 5, a 9 becomes
  // 5.
  if (CheckValue(v) != v) SetValue(v);
}

void TMySpinEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  if (!MayPasteOrCut()) {
    for (QAction* a : menu->actions()) {
      // Qt's object names identify the actions; their captions change with the language.
      const QString name = a->objectName();
      if (name == QLatin1String("edit-paste") || name == QLatin1String("edit-cut")) a->setEnabled(false);
    }
  }
  // popup returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

// The middle button pastes the selection on X11; that is pasting too.
void TMySpinEdit::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton && !MayPasteOrCut()) {
    e->accept();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

// QLineEdit inserts the selection on release, so blocking the press alone would not stop the
// paste.
void TMySpinEdit::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton && !MayPasteOrCut()) {
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void TMySpinEdit::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  if (e->type() == QEvent::FontChange) setMinimumHeight(MinHeight());
  if (e->type() == QEvent::ReadOnlyChange) setAcceptDrops(MayPasteOrCut());
}

// With both fonts 16 pixels high this gives 4 + 16 + 4 + 2 = 26.
int TMySpinEdit::MinHeight() const {
  const int fontH = fontMetrics().height();
  const int sysH = QFontMetrics(QApplication::font()).height();
  const int border = 1;
  return 4 * border + fontH + std::min(fontH, sysH) / 4 + 2;
}

QSize TMySpinEdit::minimumSizeHint() const {
  QSize s = QLineEdit::minimumSizeHint();
  return QSize(s.width() + button_->width(), std::max(s.height(), MinHeight()));
}

QSize TMySpinEdit::sizeHint() const {
  const QSize s = QLineEdit::sizeHint();
  return QSize(s.width(), std::max(s.height(), MinHeight()));
}

void TMySpinEdit::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  Layout();
}

void TMySpinEdit::Layout() {
  // The buttons sit inside the frame at the right; the text stops short of them.
  const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const int bw = button_->width();
  // At least 2 rows, so that both arrows keep one.
  button_->setGeometry(width() - bw - fw, fw, bw, std::max(height() - 2 * fw, 2));
  setTextMargins(0, 0, bw + 2, 0);
}
