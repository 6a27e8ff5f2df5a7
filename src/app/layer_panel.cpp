/*
 * Draws the small pictures for layer buttons and splitter bars, and runs the part of TForm1 that
 * shows, hides and activates board layers. InstallLayerPanel creates the buttons, which the other
 * methods look up by layer number. Clicks arrive in RB_K1Click and SB_K1Click, which change
 * ctx_.ActiveLayer or the board's LayerVisible flags and repaint the view. SetViewLayer brings one
 * button in line with its flag, so the flag has to be written first. UpdateInnerLayerControls adds
 * or removes the two inner columns.
 */
#include "app/layer_panel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <array>

#include "app/languages.h"
#include "app/main_window.h"
#include "model/layers.h"
#include "model/selection.h"

namespace {

// Columns of GP_Layer left to right, in the order the layers lie on the board.
constexpr std::array<uint8_t, 7> ColumnLayers{LayerS1, LayerC1, LayerI1, LayerI2,
                                              LayerC2, LayerS2, LayerOutline};
// Indexed by layer number. Layers count from 1, so entry 0 is a filler; ButtonNames follows the
// same order.
constexpr std::array<const char*, 8> RadioNames{"",      "RB_K1", "RB_B1", "RB_K2",
                                                "RB_B2", "RB_I1", "RB_I2", "RB_U"};
constexpr std::array<const char*, 8> ButtonNames{"",      "SB_K1", "SB_B1", "SB_K2",
                                                 "SB_B2", "SB_I1", "SB_I2", "SB_U"};
constexpr int ColumnWidth = 24;
constexpr int RadioRowHeight = 18;
constexpr int ButtonRowHeight = 22;
constexpr int InfoButtonWidth = 26;
// Panel 1 is wider than this exactly while the inner-layer columns show.
constexpr int InnerLayerPanelThreshold = 220;
constexpr int InnerLayerDelta = 2 * ColumnWidth;
// With all columns the panel is 7 * 24 + 26 + 30 = 224 wide, without the inner ones 224 - 48 =
// 176. UpdateInnerLayerControls tells the two states apart by the threshold of 220, so changed
// widths must still leave it between both results.
constexpr int PanelSpare = 30;

std::array<QImage, 2>& GripBrushes() {
  static std::array<QImage, 2> brushes;
  return brushes;
}

// Made at start; made again for a bar whose face colour differs.
const QImage& GripBrush(TGripKind kind, const QColor& face) {
  QImage& img = GripBrushes()[kind == TGripKind::VerticalBar ? 0 : 1];
  // Neither grip pattern draws on pixel (0, 7), so it holds the plain face colour and tells which
  // colour the kept image was made for.
  if (img.isNull() || img.pixelColor(0, 7) != face) img = SplitterGrip(kind, face);
  return img;
}

}  // namespace

QString LayerShortName(uint8_t layer, int language) {
  static constexpr std::array<const char*, 8> Own{"", "L1", "B1", "L2", "B2", "I1", "I2", "U"};
  static constexpr std::array<const char*, 8> Other{"", "C1", "S1", "C2", "S2", "I1", "I2", "O"};
  if (!IsValidLayer(layer)) return {};
  return QString::fromLatin1(language == 0 ? Own[layer] : Other[layer]);
}

QImage LayerGlyph(QSize size, const QFont& font, TColor background, TColor textColor,
                  const QString& label, bool hidden, TColor crossColor) {
  // A painter cannot work on an image without pixels, so an empty size is raised to 1 x 1.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  img.fill(ToQColor(background));
  QPainter p(&img);
  p.setFont(font);
  p.setPen(ToQColor(textColor));
  p.drawText(QRect(QPoint(0, 0), img.size()), Qt::AlignHCenter | Qt::AlignTop, label);
  if (hidden) {
    p.setPen(QPen(ToQColor(crossColor), 1));
    // These fixed end points fit the 22 x 20 glyph set by SizeLayerButtonGlyphs; they do not
    // follow a change of the column width or row height.
    p.drawLine(4, 14, 18, 0);
  }
  return img;
}

QImage SplitterGrip(TGripKind kind, const QColor& face) {
  struct TPix {
    int X, Y;
  };
  // Each white pixel has its grey partner one step right and down, such as (2, 0) and (3, 1), like
  // a lit dot with a shadow.
  static constexpr TPix VerticalWhite[] = {{2, 0}, {2, 4}, {5, 2}, {5, 6}};
  static constexpr TPix VerticalGrey[] = {{3, 1}, {3, 5}, {6, 3}, {6, 7}};
  static constexpr TPix HorizontalWhite[] = {{0, 0}, {4, 0}, {2, 3}, {6, 3}};
  static constexpr TPix HorizontalGrey[] = {{1, 1}, {5, 1}, {3, 4}, {7, 4}};
  const bool vertical = kind == TGripKind::VerticalBar;
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(face);
  for (const TPix& px : vertical ? VerticalWhite : HorizontalWhite)
    img.setPixelColor(px.X, px.Y, ToQColor(0xFFFFFF));
  for (const TPix& px : vertical ? VerticalGrey : HorizontalGrey)
    img.setPixelColor(px.X, px.Y, ToQColor(0x808080));
  return img;
}

// For a vertical bar at x = 100 this gives 100 % 8 - 1 = 3, and paintEvent subtracts the position:
// 3 - 100 = -97. At x = 101 it is 4 - 101 = -97 again, so the pattern stays shifted one pixel left
// of the bar's edge.
QPoint GripBrushOrigin(TGripKind kind, QPoint pos) {
  if (kind == TGripKind::VerticalBar) return {pos.x() % 8 - 1, 1};
  return {0, pos.y() % 8};
}

TGripSplitterHandle::TGripSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

TGripKind TGripSplitterHandle::Kind() const {
  // A horizontal splitter lays its widgets side by side: its bars stand upright.
  return orientation() == Qt::Horizontal ? TGripKind::VerticalBar : TGripKind::HorizontalBar;
}

void TGripSplitterHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TGripKind kind = Kind();
  // The origin is given in the parent's coordinates, as the bar's own position.
  p.setBrushOrigin(GripBrushOrigin(kind, pos()) - pos());
  p.fillRect(rect(), QBrush(GripBrush(kind, palette().color(QPalette::Button))));
}

TGripSplitter::TGripSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {}

QSplitterHandle* TGripSplitter::createHandle() {
  return new TGripSplitterHandle(orientation(), this);
}

// ---------------------------------------------------------------- the panel

void TForm1::CreateSplitterGrips() {
  const QColor face = QApplication::palette().color(QPalette::Button);
  GripBrushes() = {SplitterGrip(TGripKind::VerticalBar, face),
                   SplitterGrip(TGripKind::HorizontalBar, face)};
}

// statusPanel1_ must already exist and have a box layout, because the casts below are not checked
// at run time.
void TForm1::InstallLayerPanel() {
  CreateSplitterGrips();
  gpLayer_ = new QWidget(statusPanel1_);
  gpLayer_->setObjectName("GP_Layer");
  for (uint8_t layer = 1; layer <= LayerCount; ++layer) {
    auto* rb = new QRadioButton(gpLayer_);
    rb->setObjectName(RadioNames[layer]);
    rb->setProperty("Tag", int(layer));
    rb->setFocusPolicy(Qt::NoFocus);
    SetControlHint(rb, RadioNames[layer]);
    // Qt emits clicked for a user's click and not for setChecked, so SetActiveLayer can check a
    // radio button without coming back to RB_K1Click. The layer is captured by value because the
    // loop variable is gone by then.
    connect(rb, &QRadioButton::clicked, this, [this, layer] { RB_K1Click(layer); });
    layerRadio_[layer] = rb;
    auto* sb = new QToolButton(gpLayer_);
    sb->setObjectName(ButtonNames[layer]);
    sb->setProperty("Tag", int(layer));
    sb->setCheckable(true);
    sb->setChecked(true);
    sb->setAutoRaise(true);
    sb->setFocusPolicy(Qt::NoFocus);
    SetControlHint(sb, ButtonNames[layer]);
    connect(sb, &QToolButton::clicked, this, [this, layer] { SB_K1Click(layer); });
    layerButton_[layer] = sb;
  }
  layerInfoButton_ = new QToolButton(gpLayer_);
  layerInfoButton_->setObjectName("SB_LayerInfo");
  layerInfoButton_->setText(QStringLiteral("i"));
  layerInfoButton_->setAutoRaise(true);
  SetControlHint(layerInfoButton_, "SB_LayerInfo");
  // The form is laid out with the inner layers shown; the start hides them
  // when the first board has none.
  layerColumnWidth_.fill(ColumnWidth);
  PlaceLayerColumns();
  // Read only after PlaceLayerColumns, which gives gpLayer_ its width of 194.
  layerPanelWidth_ = gpLayer_->width() + PanelSpare;
  statusPanel1_->setFixedWidth(layerPanelWidth_);
  statusPanel1_->setFixedHeight(RadioRowHeight + ButtonRowHeight);
  static_cast<QBoxLayout*>(statusPanel1_->layout())->addWidget(gpLayer_, 0, Qt::AlignLeft);
  static_cast<QBoxLayout*>(statusPanel1_->layout())->addStretch(1);
  SizeLayerButtonGlyphs();

  transparentAction_ = AddToolButton("TB_Transparent", "Transparent");
  transparentAction_->setCheckable(true);
  connect(transparentAction_, &QAction::triggered, this, [this](bool down) { TB_TransparentClick(down); });
}

// Each column starts where the last one ended, and the sum sizes gpLayer_: 7 * 24 + 26 = 194 with
// the inner layers, 5 * 24 + 26 = 146 when their two widths are 0.
void TForm1::PlaceLayerColumns() {
  if (!gpLayer_) return;
  int x = 0;
  for (size_t col = 0; col < ColumnLayers.size(); ++col) {
    const uint8_t layer = ColumnLayers[col];
    const int w = layerColumnWidth_[col];
    // A column of no width holds no clickable button.
    for (QWidget* b : {static_cast<QWidget*>(layerRadio_[layer]), static_cast<QWidget*>(layerButton_[layer])})
      b->setVisible(w > 0);
    layerRadio_[layer]->setGeometry(x + (w - 16) / 2, 1, 16, RadioRowHeight - 2);
    layerButton_[layer]->setGeometry(x, RadioRowHeight, w, ButtonRowHeight);
    x += w;
  }
  gpLayer_->setFixedSize(x + InfoButtonWidth, RadioRowHeight + ButtonRowHeight);
  layerInfoButton_->setGeometry(gpLayer_->width() - InfoButtonWidth, 0, InfoButtonWidth,
                                RadioRowHeight + ButtonRowHeight);
}

void TForm1::SizeLayerButtonGlyphs() {
  if (!layerButton_[LayerC1]) return;
  layerGlyphSize_ = QSize(ColumnWidth - 2, ButtonRowHeight - 2);
  for (uint8_t layer = 1; layer <= LayerCount; ++layer)
    layerButton_[layer]->setIconSize(layerGlyphSize_);
}

// A hidden layer is made visible before it becomes active, and SB_K1Click refuses to hide the
// active one, so the user does not work on an unseen layer. Without a board, only the context and
// the radio button change.
void TForm1::SetActiveLayer(uint8_t layer) {
  if (!IsValidLayer(layer) || layer == ctx_.ActiveLayer) return;
  TBoard* board = CurrentBoard(projekt_);
  if (board && !board->Platine.LayerVisible[layer - 1]) {
    board->Platine.LayerVisible[layer - 1] = 1;
    SetViewLayer(layer);
  }
  ctx_.ActiveLayer = layer;
  if (QRadioButton* rb = layerRadio_[layer]; rb && !rb->isChecked()) rb->setChecked(true);
  // The ground-plane panel follows the active layer once it exists.
}

void TForm1::SetViewLayer(uint8_t layer) {
  if (!IsValidLayer(layer)) return;
  TBoard* board = CurrentBoard(projekt_);
  // Hidden objects cannot stay selected, and the button's redraw is where
  // that is enforced: every redraw deselects the layer, hidden or not.
  if (board) {
    TSelectionHost host;
    host.Invalidate = [this](TIntRect, int) { RepaintView(); };
    SelectWithGroupAll(ctx_, host, board->Platine.ObjektList, false,
                       [layer](const TObjekt& p) { return p.Layer == layer; });
  }
  QToolButton* sb = layerButton_[layer];
  if (!sb) return;
  // Without a board the layer counts as visible: the button is checked and has no strike line.
  const bool hidden = board && !board->Platine.LayerVisible[layer - 1];
  QPalette pal = sb->palette();
  pal.setColor(QPalette::Button, ToQColor(ctx_.LayerColors[0]));
  sb->setPalette(pal);
  const QImage glyph = LayerGlyph(layerGlyphSize_, sb->font(), ctx_.LayerColors[0],
                                  ctx_.LayerColors[layer], LayerShortName(layer, language_), hidden,
                                  ctx_.ContrastColor);
  sb->setIcon(QIcon(QPixmap::fromImage(glyph)));
  const QSignalBlocker block(sb);
  sb->setChecked(!hidden);
}

// Goes through SetViewLayer for each layer, so a call also drops the selection on all these layers
// of the current board.
void TForm1::UpdateLayerButtons() {
  for (uint8_t layer = 1; layer <= LayerCount; ++layer) {
    if (QToolButton* sb = layerButton_[layer]) {
      QPalette pal = sb->palette();
      pal.setColor(QPalette::ButtonText, ToQColor(ctx_.LayerColors[layer]));
      sb->setPalette(pal);
    }
    SetViewLayer(layer);
  }
  // The context already holds the board's active layer and the transparency
  // setting: the panel shows them.
  if (IsValidLayer(ctx_.ActiveLayer))
    if (QRadioButton* rb = layerRadio_[ctx_.ActiveLayer]; rb && !rb->isChecked()) rb->setChecked(true);
  if (transparentAction_) {
    const QSignalBlocker block(transparentAction_);
    transparentAction_->setChecked(ctx_.Transparency);
  }
}

void TForm1::RB_K1Click(uint8_t layer) {
  for (uint8_t other = 1; other <= LayerCount; ++other)
    if (other != layer && layerRadio_[other]) layerRadio_[other]->setChecked(false);
  SetActiveLayer(layer);
  // Deselecting cut-outs and the command states join here with their parts.
  UpdateTemplateButtons();
  RepaintView();
}

void TForm1::SB_K1Click(uint8_t layer) {
  TBoard* board = CurrentBoard(projekt_);
  if (layer == ctx_.ActiveLayer || !board || !IsValidLayer(layer)) {
    // The button toggled itself; the layer did not.
    if (QToolButton* sb = layerButton_[layer]) {
      const QSignalBlocker block(sb);
      // A checkable button flips its state before clicked arrives, so a refused click is undone
      // here from the layer's flag. Without a board the button goes back to checked.
      sb->setChecked(!board || board->Platine.LayerVisible[layer - 1]);
    }
    return;
  }
  uint8_t& visible = board->Platine.LayerVisible[layer - 1];
  // Must change before SetViewLayer, which reads the flag for the strike line and the check state.
  visible = visible ? 0 : 1;
  SetViewLayer(layer);
  RepaintView();
}

void TForm1::UpdateInnerLayerControls() {
  if (!gpLayer_ || !statusPanel1_) return;
  const bool shown = layerPanelWidth_ > InnerLayerPanelThreshold;
  if (shown == ctx_.InnerLayers) return;
  const int d = ctx_.InnerLayers ? InnerLayerDelta : -InnerLayerDelta;
  layerPanelWidth_ += d;
  statusPanel1_->setFixedWidth(layerPanelWidth_);
  for (size_t col = 0; col < ColumnLayers.size(); ++col)
    if (ColumnLayers[col] == LayerI1 || ColumnLayers[col] == LayerI2)
      layerColumnWidth_[col] = ctx_.InnerLayers ? ColumnWidth : 0;
  PlaceLayerColumns();
  if (!ctx_.InnerLayers && (ctx_.ActiveLayer == LayerI1 || ctx_.ActiveLayer == LayerI2)) {
    // C2 takes over because the active layer's column has just gone. A user's click would have
    // checked the button before RB_K1Click runs; here the code does it.
    layerRadio_[LayerC2]->setChecked(true);
    RB_K1Click(LayerC2);
  }
}

// UpdateLayerButtons sets the action's check mark from ctx_.Transparency, so the context has to
// take over the new state here.
void TForm1::TB_TransparentClick(bool down) {
  ctx_.Transparency = down;
  // The switch is a setting: it is written back at the end.
  settings_.Transparency = down;
  RepaintView();
}
