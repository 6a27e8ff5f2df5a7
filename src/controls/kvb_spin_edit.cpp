/*
 * A number field for millimetres or mil, made of a text edit, a roller that steps by click or
 * drag, and an optional unit label. committed_ holds the value in the unit shown: typing changes
 * just the text until EditExit clamps and stores it, while a roller step starts from the text and
 * stores at once. Value and SetValue speak millimetres in both modes. The owner is told through
 * hooks, with OnBackup before the first change of a typing or roller gesture and OnEditChange
 * after a roller step or a finished edit. The drag flags are globals shared by the spin edits.
 */
#include "kvb_spin_edit.h"

#include "controls/spin_math.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// A left press on a roller sets both flags, but the release clears just the first. SpinWheelCoarse
// therefore keeps its last reading and has a meaning only during a drag.
bool SpinWheelDragging = false;
bool SpinWheelCoarse = false;
std::function<void(QObject*)> SpinHintHandler;
// Asks for the keys held right now, not those of the last event. It can be replaced; an empty
// function counts as not held.
std::function<bool()> SpinCtrlHeld = [] {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
};

namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr TColor kBlack = 0x000000;
constexpr TColor kGray = 0x808080;
constexpr TColor kSilver = 0xC0C0C0;
constexpr int kWheelWidth = 11;
constexpr int kWheelHeight = 18;
constexpr int kMaxChars = 7;

bool CtrlHeld() { return SpinCtrlHeld && SpinCtrlHeld(); }

void CallHintHandler(QObject* sender) {
  if (SpinHintHandler) SpinHintHandler(sender);
}

// Our own wheel pictures: a ribbed roller, lit while the mouse is over it.
QPixmap WheelPicture(bool lit) {
  QPixmap pm(kWheelWidth, kWheelHeight);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QColor body = lit ? QColor(120, 160, 220) : QColor(150, 150, 150);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(1.5, 0.5, kWheelWidth - 3, kWheelHeight - 1), 3, 3);
  p.setPen(lit ? QColor(30, 60, 120) : QColor(80, 80, 80));
  // Five ribs, at rows 3, 6, 9, 12 and 15.
  for (int y = 3; y < kWheelHeight - 2; y += 3) p.drawLine(3, y, kWheelWidth - 4, y);
  return pm;
}

// The three groups get the same colours, so Qt does not grey the text by itself; the disabled look
// comes from changeEvent.
void SetWidgetColors(QWidget* w, QPalette::ColorRole bkRole, TColor bk, TColor text) {
  QPalette pal = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, bkRole, ToQColor(bk));
    pal.setColor(group, QPalette::Text, ToQColor(text));
    pal.setColor(group, QPalette::WindowText, ToQColor(text));
  }
  w->setPalette(pal);
}

}  // namespace

// ---------------------------------------------------------------------------

TMyEdit::TMyEdit(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setFrame(false);
}

void TMyEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Taken here, so that a dialog's default button does not see it.
    e->accept();
    if (OnEnterKey) OnEnterKey();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TMyEdit::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  // Comes after the base class, so the owner's selectAll replaces whatever selection the mouse has
  // just made.
  if (e->button() == Qt::LeftButton && OnClick) OnClick();
}

// Losing the focus to another window or to a pop-up menu does not leave the
// edit: the value is committed only when the focus moves on inside the form.
// Gaining it always enters (the owner ignores a repeated enter), also when a
// window opens with the focus already here.
void TMyEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (OnFocusIn) OnFocusIn();
}

void TMyEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason && OnFocusOut)
    OnFocusOut();
}

TMyImage::TMyImage(QWidget* parent) : QLabel(parent) {}

void TMyImage::enterEvent(QEnterEvent* e) {
  QLabel::enterEvent(e);
  if (OnCursorEnter) OnCursorEnter();
}

void TMyImage::leaveEvent(QEvent* e) {
  QLabel::leaveEvent(e);
  if (OnCursorLeave) OnCursorLeave();
}

void TMyImage::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(e);
  // Accepted, so that the press does not travel on to the parent. Qt keeps sending moves here
  // until the release, even outside the small picture, which dragging relies on.
  e->accept();
}

void TMyImage::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(e);
  e->accept();
}

void TMyImage::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(e);
  e->accept();
}

// ---------------------------------------------------------------------------

TKvbSpinEdit::TKvbSpinEdit(QWidget* parent)
    : QFrame(parent),
      inner_(new QFrame(this)),
      edit_(new TMyEdit(inner_)),
      wheel_(new TMyImage(this)),
      unitLabel_(new QLabel(QStringLiteral("mm"), this)),
      rad1_(WheelPicture(false)),
      rad3_(WheelPicture(true)) {
  SpinWheelDragging = false;
  SpinWheelCoarse = false;

  inner_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  inner_->setLineWidth(1);
  inner_->setAutoFillBackground(true);

  edit_->setMaxLength(kMaxChars);
  edit_->setAutoFillBackground(true);
  ApplyFontSize();
  ApplyColors(editBKColor_, editTextColor_);
  restoreBK_ = editBKColor_;
  restoreText_ = editTextColor_;

  wheel_->setPixmap(rad1_);
  wheel_->setFixedSize(rad1_.size());
  wheel_->setCursor(Qt::SizeVerCursor);
  wheel_->setStatusTip(QStringLiteral("KVBSPINEDIT"));
  wheel_->setProperty("hint", QStringLiteral("|KVBSPINEDIT"));

  QFont labelFont(QStringLiteral("Tahoma"));
  labelFont.setPointSize(8);
  unitLabel_->setFont(labelFont);
  QPalette lp = unitLabel_->palette();
  lp.setColor(QPalette::WindowText, Qt::black);
  unitLabel_->setPalette(lp);
  unitLabel_->hide();

  edit_->OnFocusIn = [this] { EditEnter(); };
  edit_->OnFocusOut = [this] { EditExit(); };
  edit_->OnEnterKey = [this] { EditKeyEnter(); };
  edit_->OnClick = [this] { edit_->selectAll(); };
  // textEdited reports the user's edits but not setText, so showing a committed value does not
  // count as typing.
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { EditChange(); });

  wheel_->OnCursorEnter = [this] { wheel_->setPixmap(rad3_); };
  // The roller stays lit through a drag, even when the mouse leaves it.
  wheel_->OnCursorLeave = [this] {
    if (!SpinWheelDragging) wheel_->setPixmap(rad1_);
  };
  wheel_->OnMouseDown = [this](QMouseEvent* e) { WheelMouseDown(e); };
  wheel_->OnMouseMove = [this](QMouseEvent* e) { WheelMouseMove(e); };
  wheel_->OnMouseUp = [this](QMouseEvent* e) { WheelMouseUp(e); };

  ShowCommitted();
  resize(sizeHint());
  // Before the first show, the event for the resize above is still pending, so the parts are
  // placed here.
  Relayout();
}

TKvbSpinEdit::~TKvbSpinEdit() {
  // Children go after this body; their callbacks must not reach a half-gone control.
  edit_->OnFocusIn = nullptr;
  edit_->OnFocusOut = nullptr;
  edit_->OnEnterKey = nullptr;
  edit_->OnClick = nullptr;
  wheel_->OnCursorEnter = wheel_->OnCursorLeave = nullptr;
  wheel_->OnMouseDown = wheel_->OnMouseMove = wheel_->OnMouseUp = nullptr;
  // The textEdited lambda is tied to edit_, not to this control, and would stay connected until
  // that child is deleted.
  edit_->disconnect();
}

// Without the label the width is 37 + 11 = 48; a label 16 wide makes it 68.
QSize TKvbSpinEdit::sizeHint() const {
  const int editH = edit_->fontMetrics().height() + 2;
  int w = 37 + kWheelWidth;
  if (mitEinheit_) w += unitLabel_->sizeHint().width() + 4;
  return QSize(w, std::max(kWheelHeight, editH + 2));
}

// Gives millimetres in both modes: 39.37 mil reads as 1. Text still being typed has no influence,
// though its commas are turned into points.
float TKvbSpinEdit::Value() const {
  DotsForCommas();
  return float(mil_ ? committed_ / 39.37 : committed_);
}

// Takes millimetres and clamps after the conversion, because min_ and max_ are in the unit shown:
// 2.54 becomes 100 mil. No hook is called.
void TKvbSpinEdit::SetValue(float mm) {
  double v = mm;
  if (mil_) v /= 0.0254;
  committed_ = ClampSpin(v, min_, max_);
  ShowCommitted();
}

QString TKvbSpinEdit::Text() const { return edit_->text(); }

// Changes the text alone; committed_ follows when a roller step or the end of an edit reads it.
void TKvbSpinEdit::SetText(const QString& text) {
  edit_->setText(text);
  edit_->repaint();
}

void TKvbSpinEdit::ShowCommitted() {
  const QString s = FormatFixed(committed_, nachkommaStellen_);
  // Setting the same text again would still move the caret and drop the selection.
  if (edit_->text() != s) {
    edit_->setText(s);
    edit_->repaint();
  }
}

void TKvbSpinEdit::DotsForCommas() const {
  QString t = edit_->text();
  if (!t.contains(QLatin1Char(','))) return;
  const int caret = edit_->cursorPosition();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  edit_->setText(t);
  edit_->setCursorPosition(caret);
}

// A text that does not read as a number counts as the committed value, so
// that an emptied or garbled field falls back to what it showed before.
double TKvbSpinEdit::TextOrCommitted() const {
  return ParseDecimal(edit_->text()).value_or(committed_);
}

bool TKvbSpinEdit::IsCoarse() const { return SpinIsCoarse(nachkommaStellen_, max_, step_); }

// Starts from the text, so a number typed but not yet committed is included, and Ctrl turns coarse
// steps off. It calls no hooks: StepUp and StepDown stay silent, and WheelMouseUp adds its own.
void TKvbSpinEdit::ClickStep(bool up) {
  const bool coarse = IsCoarse() && !CtrlHeld();
  committed_ = SpinClickStep(TextOrCommitted(), step_, coarse, up, min_, max_);
  ShowCommitted();
}

void TKvbSpinEdit::StepUp() { ClickStep(true); }
void TKvbSpinEdit::StepDown() { ClickStep(false); }

void TKvbSpinEdit::WheelMouseDown(QMouseEvent* e) {
  // The roller calls OnBackup itself, so the one waiting for typing is dropped.
  backupPending_ = false;
  if (e->button() != Qt::LeftButton) return;
  Fire(OnRadMouseDown);
  SpinWheelDragging = true;
  SpinWheelCoarse = IsCoarse();
  // Called once the flags are set, so the handler can read them; the release calls it again after
  // clearing the drag flag.
  CallHintHandler(this);
  dragChanged_ = false;
  dragStartY_ = int(e->position().y());
}

void TKvbSpinEdit::WheelMouseMove(QMouseEvent* e) {
  if (!SpinWheelDragging) return;
  const int y = int(e->position().y());
  // Upward is positive: moving from row 10 to row 4 passes 6.
  int n = SpinDragSteps(dragStartY_ - y);
  if (n == 0) return;  // small movements add up from the same start
  if (!dragChanged_) {
    Fire(OnBackup);
    dragChanged_ = true;
  }
  const double v = TextOrCommitted();
  // The start moves along only when a step is taken, so the same distance is not counted twice.
  dragStartY_ = y;
  const bool coarse = IsCoarse() && !CtrlHeld();
  committed_ = SpinDragStep(v, n, step_, coarse, min_, max_);
  ShowCommitted();
  Fire(OnEditChange);
}

// A release without a drag step before it is a click: left steps up, right steps down. After a
// drag that changed the value no further step is added.
void TKvbSpinEdit::WheelMouseUp(QMouseEvent* e) {
  const bool left = e->button() == Qt::LeftButton;
  if (!left && e->button() != Qt::RightButton) return;
  if (!dragChanged_) {
    Fire(OnBackup);
    ClickStep(left);
    Fire(OnEditChange);
  }
  if (left && SpinWheelDragging) {
    SpinWheelDragging = false;
    // A right press does not reset this, so a right click after the drag would otherwise be taken
    // for part of it and do nothing.
    dragChanged_ = false;
    CallHintHandler(this);
    Fire(OnRadMouseUp);
  }
}

void TKvbSpinEdit::EditEnter() {
  // Coming back from another window enters again without an exit in between; the colours and the
  // pending backup must stay as they are.
  if (editing_) return;
  editing_ = true;
  restoreBK_ = editBKColor_;
  restoreText_ = editTextColor_;
  ApplyColors(kWhite, kBlack);
  // OnBackup waits for the first typed change, so merely passing through the field does not call
  // it.
  backupPending_ = true;
  Fire(OnEditEnter);
}

// The text has already changed here, but committed_ has not, so an OnBackup handler that reads
// Value gets the number from before the typing.
void TKvbSpinEdit::EditChange() {
  if (backupPending_) {
    Fire(OnBackup);
    backupPending_ = false;
  }
}

void TKvbSpinEdit::EditKeyEnter() {
  // Leaving the edit commits it.
  if (QWidget* f = window()->focusWidget()) f->clearFocus();
  // Clearing the focus normally runs EditExit already; this covers an edit that did not have the
  // focus, and editing_ prevents a second commit.
  if (editing_) EditExit();
}

// editing_ is cleared first, so a focus change caused by a hook cannot commit again. Both hooks
// are called even if the value stayed the same.
void TKvbSpinEdit::EditExit() {
  if (!editing_) return;
  editing_ = false;
  if (isEnabled()) ApplyColors(restoreBK_, restoreText_);
  DotsForCommas();
  const double a = ClampSpin(TextOrCommitted(), min_, max_);
  // SetValue expects millimetres, so mil go there and back: 100 becomes about 2.540005 mm and then
  // 100.0002 mil, shown with one decimal as 100.0.
  SetValue(float(mil_ ? a / 39.37 : a));
  Fire(OnEditChange);
  Fire(OnEditExit);
  backupPending_ = false;
}

void TKvbSpinEdit::ApplyColors(TColor bk, TColor text) {
  SetWidgetColors(edit_, QPalette::Base, bk, text);
  SetWidgetColors(inner_, QPalette::Window, bk, text);
}

void TKvbSpinEdit::SetEditTextColor(TColor c) {
  if (c == editTextColor_) return;
  editTextColor_ = c;
  // A colour set during editing is kept for EditExit to apply.
  restoreText_ = c;
  if (!editing_ && isEnabled()) ApplyColors(editBKColor_, editTextColor_);
}

void TKvbSpinEdit::SetEditBKColor(TColor c) {
  if (c == editBKColor_) return;
  editBKColor_ = c;
  restoreBK_ = c;
  if (!editing_ && isEnabled()) ApplyColors(editBKColor_, editTextColor_);
}

void TKvbSpinEdit::changeEvent(QEvent* e) {
  QFrame::changeEvent(e);
  // Qt sends this to children too, so disabling a parent also greys the field.
  if (e->type() != QEvent::EnabledChange) return;
  if (isEnabled())
    ApplyColors(editBKColor_, editTextColor_);
  else
    ApplyColors(kGray, kSilver);
}

void TKvbSpinEdit::SetMIL(bool on) {
  // Repeating the mil mode would overwrite the saved millimetre settings with mil ones.
  if (on == mil_) return;
  // Read before mil_ and the limits change, as millimetres; SetValue below converts and clamps it
  // under the new settings.
  const float v = Value();
  if (on) {
    savedMin_ = min_;
    savedMax_ = max_;
    savedStep_ = step_;
    savedNachkomma_ = nachkommaStellen_;
    nachkommaStellen_ = 1;
    step_ = 0.1f;
    max_ = MmLimitToMil(savedMax_);
    min_ = MmLimitToMil(savedMin_);
    unitLabel_->setText(QStringLiteral("mil"));
  } else {
    min_ = savedMin_;
    max_ = savedMax_;
    step_ = savedStep_;
    nachkommaStellen_ = savedNachkomma_;
    unitLabel_->setText(QStringLiteral("mm"));
  }
  mil_ = on;
  SetValue(v);
  Relayout();
}

void TKvbSpinEdit::SetMitEinheit(bool on) {
  mitEinheit_ = on;
  unitLabel_->setVisible(on);
  Relayout();
}

void TKvbSpinEdit::SetBigFont(bool on) {
  bigFont_ = on;
  ApplyFontSize();
}

// Qt point sizes already follow the screen, so no pixels-per-inch factor.
void TKvbSpinEdit::ApplyFontSize() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(bigFont_ ? 9 : 8);
  edit_->setFont(f);
}

// Hidden by the program (a dialog closes, a panel page changes) while the user
// is typing: the edit ends without committing, since a cancelled dialog must
// not apply the typed text, and the next showing starts a fresh gesture.
// Minimising hides spontaneously and keeps the edit going.
void TKvbSpinEdit::hideEvent(QHideEvent* e) {
  QFrame::hideEvent(e);
  if (e->spontaneous() || !editing_) return;
  editing_ = false;
  backupPending_ = false;
  if (isEnabled()) ApplyColors(restoreBK_, restoreText_);
  // The typed text gives way to the committed value, and no hook is called.
  ShowCommitted();
}

void TKvbSpinEdit::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Relayout();
}

// Width 68 with a label 16 wide gives the inner frame 68 - 11 - 20 = 37, the roller starts at 37
// and the label at 52. right() is the last column of the roller, hence the + 1. The lower bound of
// 6 leaves the edit 2 pixels.
void TKvbSpinEdit::Relayout() {
  const int h = height();
  const int labelW = unitLabel_->sizeHint().width();
  int innerW = width() - wheel_->width();
  if (mitEinheit_) innerW -= labelW + 4;
  innerW = std::max(innerW, 6);
  inner_->setGeometry(0, 0, innerW, h);
  edit_->setGeometry(1, 1, innerW - 4, std::max(h - 2, 1));
  wheel_->move(innerW, (h - wheel_->height()) / 2);
  unitLabel_->setGeometry(wheel_->geometry().right() + 1 + 4, 1, labelW, std::max(h - 2, 1));
}
