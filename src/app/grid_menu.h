#pragma once
// The grid button's pop-up menu "RasterPopup": the built-in inch-based
// pitches under the title "STANDARD", the metric ones in the submenu
// "M_METRISCH", the user's own in "USER" (with the commands to add and
// remove one). Every item keeps its GridTag in its data; items with a tag of
// 10 or less are titles, separators or commands.
//
// The items are drawn by TGridMenuStyle, a proxy style set on these menus
// only: coloured strips per group, the pitch right-aligned at a fixed column
// with the other unit beside it, a triangle for the current pitch. A proxy
// style keeps Qt's own menu behaviour (keys, hover, submenus); the menu tells
// the style which action it is sizing.

#include <QMenu>
#include <QProxyStyle>
#include <cstdint>
#include <vector>

#include "model/color.h"

inline constexpr TColor StandardGroupColor = 0x2828FF;
inline constexpr TColor MetricGroupColor = 0xFF2828;
inline constexpr TColor UserGroupColor = 0x0A8C0A;
inline constexpr TColor CheckedGridColor = 0xF0DCDC;

// Tags of the USER menu's command items, behind the own grids.
inline constexpr int32_t UserSeparatorTag = -1;
inline constexpr int32_t AddGridTag = -2;
inline constexpr int32_t RemoveGridTag = -3;

int32_t ActionTag(const QAction* action);
void SetActionTag(QAction* action, int32_t tag);
bool IsGridPitchAction(const QAction* action);

class TGridMenu : public QMenu {
 public:
  // groupColor: the strip of this menu's pitch items.
  TGridMenu(const QString& objectName, TColor groupColor, QWidget* parent);
  TColor GroupColor() const { return groupColor_; }
  // The action whose style option was made last: the one being sized.
  const QAction* StyledAction() const { return styledAction_; }

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  TColor groupColor_;
  mutable const QAction* styledAction_ = nullptr;
};

class TGridMenuStyle : public QProxyStyle {
 public:
  TGridMenuStyle() = default;
  // The unit of the sample texts that fix the column of the pitch.
  void SetUseMil(bool useMil) { useMil_ = useMil; }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;

 private:
  QString Sample() const;
  QString TwoValueSample() const;
  bool useMil_ = false;
};

struct TGridMenuTexts {
  QString Standard, Metric, User, Add, Remove;
};

struct TGridMenus {
  TGridMenu* RasterPopup = nullptr;
  TGridMenu* M_METRISCH = nullptr;
  TGridMenu* USER = nullptr;
  TGridMenu* R_Entfernen = nullptr;
  QAction* STANDARD = nullptr;
  QAction* R_Hinzufuegen = nullptr;
  TGridMenuStyle* Style = nullptr;

  // The pitch items of RasterPopup, M_METRISCH and USER.
  std::vector<QAction*> PitchActions() const;
  // USER's items from the first on, up to the first with a tag below 1.
  std::vector<QAction*> UserGridActions() const;
  // The first command item of USER, before which own grids go.
  QAction* FirstUserCommand() const;
};

// Builds the menus with their built-in items, owned by parent.
TGridMenus BuildGridMenus(QWidget* parent, const TGridMenuTexts& texts, bool useMil, QChar sep);
// A pitch item of tag for menu, not yet placed in it.
QAction* NewGridAction(QMenu* menu, int32_t tag, bool useMil, QChar sep);
// Captions of every pitch item in the display unit.
void RebuildGridCaptions(const TGridMenus& menus, bool useMil, QChar sep);
// The check mark on the items of the current pitch (units), off elsewhere.
void MarkCurrentGrid(const TGridMenus& menus, double pitch);
// Title items: bold and centred, with a strip in the group colour (none:
// the background's).
void MarkTitleAction(QAction* action, const TColor* strip);
