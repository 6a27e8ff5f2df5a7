/*
 * Builds the grid pop-up with its submenus and draws their items in a style of its own. Every
 * action carries an integer tag: values above GridTagCommandLimit are pitches, the others
 * commands, and titles are marked by a property instead. Drawing, measuring and the searches for
 * actions all rest on these tags. TGridMenu gives the style what a plain menu option lacks, the
 * group colour and the action being measured. BuildGridMenus creates everything once; later calls
 * only change captions and check marks.
 */
#include "app/grid_menu.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOptionMenuItem>

#include "model/grid_tag.h"

namespace {

// Dynamic properties on the action, read again when it is drawn. A title without the strip
// property gets no coloured strip.
constexpr const char* TitleProperty = "GridTitle";
constexpr const char* StripProperty = "GridStrip";
constexpr int StripWidth = 10;
constexpr int OtherCaptionX = 16;

enum class TItemKind { Title, Pitch, Other };

TItemKind KindOf(const QAction* a) {
  // The title mark is tested before the tag, so it decides whatever tag the action has.
  if (a->property(TitleProperty).toBool()) return TItemKind::Title;
  return ActionTag(a) > GridTagCommandLimit ? TItemKind::Pitch : TItemKind::Other;
}

QColor Background(const QStyleOption* opt) { return opt->palette.color(QPalette::Window); }

// Points right and scales with the item. At a height of 20, h is 10 and the corners lie at (2,4),
// (8,10) and (2,16) from the top left, which keeps the mark inside the 10 pixel strip.
void DrawCheckTriangle(QPainter* p, const QRect& r, const QColor& color) {
  const int h = r.height() / 2;
  const QPolygon tri{QPoint(r.left() + 2, r.top() + 4), QPoint(r.left() + 2 + h - 4, r.top() + h),
                     QPoint(r.left() + 2, r.top() + 2 * h - 4)};
  p->setPen(color);
  p->setBrush(color);
  p->drawPolygon(tri);
}

}  // namespace

// A null action or one without data gives 0, and UserGridActions counts 0 as a command.
int32_t ActionTag(const QAction* action) { return action ? action->data().toInt() : 0; }
void SetActionTag(QAction* action, int32_t tag) { action->setData(tag); }
// Separators and submenu entries are ruled out whatever their tag, so a pitch is an item that can
// be clicked.
bool IsGridPitchAction(const QAction* action) {
  return action && !action->isSeparator() && !action->menu() && ActionTag(action) > GridTagCommandLimit;
}

void MarkTitleAction(QAction* action, const TColor* strip) {
  action->setProperty(TitleProperty, true);
  if (strip) action->setProperty(StripProperty, uint(*strip));
}

TGridMenu::TGridMenu(const QString& objectName, TColor groupColor, QWidget* parent)
    : QMenu(parent), groupColor_(groupColor) {
  setObjectName(objectName);
}

// A style option does not say which action it describes. QMenu fills the option just before it
// asks the style for the item's size, so the action kept here is the one sizeFromContents then
// measures.
void TGridMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  styledAction_ = action;
}

// Stands for the widest value a column has to hold. It is only measured and never drawn, so its
// comma need not match the separator in use.
QString TGridMenuStyle::Sample() const {
  return QStringLiteral("9,99999 ") + QLatin1String(useMil_ ? MilSymbol : MillimetreSymbol);
}

QString TGridMenuStyle::TwoValueSample() const {
  return QStringLiteral("9,99999 ") + QLatin1String(useMil_ ? MilSymbol : MillimetreSymbol) +
         QStringLiteral(" (9,99999 ") + QLatin1String(useMil_ ? MillimetreSymbol : MilSymbol) +
         QStringLiteral(")");
}

// Takes over the items of a TGridMenu; separators, other elements and other widgets go to the base
// style. The action is found by its position, from the centre of the item's rectangle.
void TGridMenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                                 const QWidget* widget) const {
  const auto* menu = dynamic_cast<const TGridMenu*>(widget);
  const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  const QAction* a = menu && mi ? menu->actionAt(mi->rect.center()) : nullptr;
  if (element != CE_MenuItem || !a || mi->menuItemType == QStyleOptionMenuItem::Separator) {
    QProxyStyle::drawControl(element, option, p, widget);
    return;
  }
  const QRect r = mi->rect;
  const bool selected = (mi->state & State_Selected) && (mi->state & State_Enabled);
  const QColor text = mi->palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
  const int flags = Qt::TextShowMnemonic | Qt::AlignVCenter;
  p->save();
  p->setFont(mi->font);
  // Highlighted items of every kind take the highlight: titles open submenus.
  p->fillRect(r, selected ? mi->palette.color(QPalette::Highlight) : Background(mi));
  switch (KindOf(a)) {
    case TItemKind::Title: {
      const QVariant strip = a->property(StripProperty);
      p->fillRect(QRect(r.left(), r.top(), StripWidth, r.height()),
                  strip.isValid() ? ToQColor(strip.toUInt()) : Background(mi));
      QFont bold = mi->font;
      bold.setBold(true);
      p->setFont(bold);
      p->setPen(text);
      p->drawText(r.adjusted(StripWidth, 2, 0, 0), Qt::TextShowMnemonic | Qt::AlignHCenter | Qt::AlignTop,
                  mi->text);
      break;
    }
    case TItemKind::Pitch: {
      // A highlighted item gets neither strip nor checked colour, so the highlight covers its
      // whole width.
      if (!selected) {
        p->fillRect(QRect(r.left(), r.top(), StripWidth, r.height()), ToQColor(menu->GroupColor()));
        if (mi->checked)
          p->fillRect(r.adjusted(StripWidth, 0, 0, 0), ToQColor(CheckedGridColor));
      }
      // Splits the caption at the bracket: "1 mm (39.37 mil)" gives "1 mm" for the left column and
      // "(39.37 mil)" for the right. Without a bracket the right column stays empty.
      const qsizetype open = mi->text.indexOf(QLatin1Char('('));
      const QString own = (open < 0 ? mi->text : mi->text.left(open)).trimmed();
      const QString other = open < 0 ? QString() : mi->text.mid(open);
      // The same sample sets the column for each item, so the values line up. If it measures 70
      // pixels and the item starts at 0, the own value ends at 82 and the other begins at 92.
      const int column = r.left() + mi->fontMetrics.horizontalAdvance(Sample()) + 12;
      p->setPen(text);
      p->drawText(QRect(r.left(), r.top(), column - r.left(), r.height()), flags | Qt::AlignRight, own);
      p->setPen(selected ? text : QColor(Qt::gray));
      p->drawText(QRect(column + 10, r.top(), r.right() - column - 10, r.height()), flags | Qt::AlignLeft,
                  other);
      if (mi->checked) DrawCheckTriangle(p, r, Qt::white);
      break;
    }
    case TItemKind::Other:
      p->setPen(mi->state & State_Enabled ? text : mi->palette.color(QPalette::Disabled, QPalette::WindowText));
      p->drawText(r.adjusted(OtherCaptionX, 0, 0, 0), flags | Qt::AlignLeft, mi->text);
      if (mi->checked) DrawCheckTriangle(p, r, mi->palette.color(QPalette::WindowText));
      break;
  }
  p->restore();
}

// Only the width is replaced, and the height stays that of the base style. The text is measured
// without its mnemonic marks, titles in the bold font they are drawn with. Pitch items are at
// least as wide as the two-value sample, or the fixed columns of drawControl would cut off the
// second value.
QSize TGridMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const {
  const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
  const auto* menu = dynamic_cast<const TGridMenu*>(widget);
  const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  const QAction* a = menu ? menu->StyledAction() : nullptr;
  if (type != CT_MenuItem || !mi || !a || mi->menuItemType == QStyleOptionMenuItem::Separator) return base;
  QFont font = mi->font;
  if (KindOf(a) == TItemKind::Title) font.setBold(true);
  const QFontMetrics fm(font);
  int width = fm.horizontalAdvance(QString(mi->text).remove(QLatin1Char('&'))) + 24;
  if (KindOf(a) == TItemKind::Pitch) width = std::max(width, fm.horizontalAdvance(TwoValueSample()) + 12);
  return {width, base.height()};
}

// Lists standard, metric and own grids in that order and skips a menu not yet created. The copies
// in the remove menu are left out, as they are made anew whenever the pop-up opens.
std::vector<QAction*> TGridMenus::PitchActions() const {
  std::vector<QAction*> items;
  for (const TGridMenu* m : {RasterPopup, M_METRISCH, USER})
    if (m)
      for (QAction* a : m->actions())
        if (IsGridPitchAction(a)) items.push_back(a);
  return items;
}

std::vector<QAction*> TGridMenus::UserGridActions() const {
  std::vector<QAction*> items;
  if (!USER) return items;
  for (QAction* a : USER->actions()) {
    // Own grids form one unbroken run at the front of the menu, so the first tag below 1 ends
    // them.
    if (ActionTag(a) < 1) break;
    items.push_back(a);
  }
  return items;
}

QAction* TGridMenus::FirstUserCommand() const {
  if (!USER) return nullptr;
  for (QAction* a : USER->actions())
    if (ActionTag(a) < 1) return a;
  return nullptr;
}

// The menu becomes the parent only; the caller still has to insert the action at its place.
QAction* NewGridAction(QMenu* menu, int32_t tag, bool useMil, QChar sep) {
  auto* a = new QAction(GridTagCaption(tag, useMil, sep), menu);
  SetActionTag(a, tag);
  a->setCheckable(true);
  return a;
}

// Items appear in the order they are added here. The pop-up owns the submenus directly or through
// USER, so deleting it removes them all. A style set on a widget does not pass to its children,
// which is why each submenu is given it too.
TGridMenus BuildGridMenus(QWidget* parent, const TGridMenuTexts& texts, bool useMil, QChar sep) {
  TGridMenus m;
  m.RasterPopup = new TGridMenu(QStringLiteral("RasterPopup"), StandardGroupColor, parent);
  m.Style = new TGridMenuStyle();
  // A widget does not own its style; this one goes with the menu, and a menu
  // whose style is gone falls back to the application's.
  m.Style->setParent(m.RasterPopup);
  // Set before any item is measured, because the unit decides the order of the symbols in the
  // sample.
  m.Style->SetUseMil(useMil);
  m.RasterPopup->setStyle(m.Style);

  m.STANDARD = m.RasterPopup->addAction(texts.Standard);
  m.STANDARD->setObjectName(QStringLiteral("STANDARD"));
  MarkTitleAction(m.STANDARD, nullptr);
  for (int32_t tag : InchGridTags) m.RasterPopup->addAction(NewGridAction(m.RasterPopup, tag, useMil, sep));

  m.M_METRISCH = new TGridMenu(QStringLiteral("M_METRISCH"), MetricGroupColor, m.RasterPopup);
  m.M_METRISCH->setTitle(texts.Metric);
  m.M_METRISCH->setStyle(m.Style);
  m.M_METRISCH->menuAction()->setObjectName(QStringLiteral("M_METRISCH"));
  MarkTitleAction(m.M_METRISCH->menuAction(), &MetricGroupColor);
  for (int32_t tag : MetricGridTags) m.M_METRISCH->addAction(NewGridAction(m.M_METRISCH, tag, useMil, sep));
  m.RasterPopup->addMenu(m.M_METRISCH);

  m.USER = new TGridMenu(QStringLiteral("USER"), UserGroupColor, m.RasterPopup);
  m.USER->setTitle(texts.User);
  m.USER->setStyle(m.Style);
  m.USER->menuAction()->setObjectName(QStringLiteral("USER"));
  MarkTitleAction(m.USER->menuAction(), &UserGroupColor);
  // The tag of this separator has to be below 1: it closes the run of own grids and is the place
  // before which new ones are inserted.
  SetActionTag(m.USER->addSeparator(), UserSeparatorTag);
  m.R_Hinzufuegen = m.USER->addAction(texts.Add);
  m.R_Hinzufuegen->setObjectName(QStringLiteral("R_Hinzufuegen"));
  SetActionTag(m.R_Hinzufuegen, AddGridTag);
  m.R_Entfernen = new TGridMenu(QStringLiteral("R_Entfernen"), UserGroupColor, m.USER);
  m.R_Entfernen->setTitle(texts.Remove);
  m.R_Entfernen->setStyle(m.Style);
  m.R_Entfernen->menuAction()->setObjectName(QStringLiteral("R_Entfernen"));
  SetActionTag(m.R_Entfernen->menuAction(), RemoveGridTag);
  m.USER->addMenu(m.R_Entfernen);
  // There are no own grids to remove yet. The entry is shown or hidden again each time the pop-up
  // opens.
  m.R_Entfernen->menuAction()->setVisible(false);
  m.RasterPopup->addMenu(m.USER);
  return m;
}

// The style has to learn the unit as well, or columns would be measured for the old order of
// units.
void RebuildGridCaptions(const TGridMenus& menus, bool useMil, QChar sep) {
  if (menus.Style) menus.Style->SetUseMil(useMil);
  for (QAction* a : menus.PitchActions()) a->setText(GridTagCaption(ActionTag(a), useMil, sep));
}

// Sets the mark on every pitch action, so the former grid loses its own. The actions are not
// exclusive: a pitch found in two menus is marked in both.
void MarkCurrentGrid(const TGridMenus& menus, double pitch) {
  for (QAction* a : menus.PitchActions()) a->setChecked(GridTagMatchesPitch(ActionTag(a), pitch));
}
