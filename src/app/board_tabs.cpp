/*
 * Turns the board commands of the main window into calls on the project model and keeps the row of
 * tabs equal to its board list. A command, from a menu or a click on a tab, first changes the
 * model through a free function and then calls SyncTabs, which copies names and current index back
 * to the tabs. The model leads and the tabs only mirror it, so SyncTabs has to run after the model
 * call. Names cross between 8-bit file text and QString in the two conversion functions at the
 * top.
 */
#include "app/board_tabs.h"

#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <array>

#include "app/languages.h"
#include "app/main_window.h"
#include "model/board_list.h"
#include "model/undo.h"

namespace {

// Windows-1252 at 0x80..0x9F; 0 where the code page leaves a byte undefined
// (those bytes are shown and kept as the C1 controls of Latin-1).
constexpr std::array<char16_t, 32> Cp1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Gives one byte for each UTF-16 unit, so a character outside the basic plane, being two units,
// becomes two question marks. Text that came from BoardNameFromFile goes back to the same bytes.
std::string BoardNameToFile(const QString& name) {
  std::string out;
  out.reserve(size_t(name.size()));
  for (QChar qc : name) {
    const char16_t c = qc.unicode();
    char byte = '?';
    // ASCII and 0xA0..0xFF have the same value in both encodings. The range between them must go
    // through the table, since there the code page differs from Unicode.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      byte = char(c);
    } else {
      for (size_t i = 0; i < Cp1252High.size(); ++i) {
        // The euro sign, U+20AC, is found at index 0 and gives 0x80. U+0081 meets the zero entry
        // at index 1 and gives 0x81 again, while U+0080 matches nothing and stays '?', because its
        // slot belongs to the euro sign.
        if (Cp1252High[i] == c || (Cp1252High[i] == 0 && c == 0x80 + i)) byte = char(0x80 + i);
      }
    }
    out.push_back(byte);
  }
  return out;
}

QString BoardNameFromFile(const std::string& name) {
  QString out;
  out.reserve(qsizetype(name.size()));
  for (char ch : name) {
    // char may be signed, and then a byte such as 0xE4 would be negative and fail both the range
    // test and the widening below.
    const auto b = static_cast<unsigned char>(ch);
    const char16_t high = b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : 0;
    out.append(QChar(high ? high : char16_t(b)));
  }
  return out;
}

QString TBoardTexts::BoardAdded(const QString& name, int language) {
  return PickText(language, "Eine neue Platine namens \"%1\" wurde hinzugefügt.",
                  "A new Board named \"%1\" was added.",
                  "Une nouvelle carte nommée \"%1\" a été ajoutée.")
      .arg(name);
}

QString TBoardTexts::DeleteBoard(const QString& name, int language) {
  return PickText(language, "Platine \"%1\" löschen?", "Delete board \"%1\" ?", "Effacer carte \"%1\" ?")
      .arg(name);
}

QString TBoardTexts::LastBoard(int language) {
  return PickText(language, "Ein Projekt muss mindestens eine Platine enthalten.",
                  "A project must at least contains one board.",
                  "Un projet doit contenir au moins une carte.");
}

QString TForm1::FirstBoardName(int language) {
  return PickText(language, "Platine 1", "Board 1", "Carte 1");
}

// Reuses the tabs that exist instead of building them anew: surplus ones go from the end, then the
// texts are corrected by position. If the first of three boards is deleted, the third tab is
// removed and the other two get new texts.
void TForm1::SyncTabs() {
  if (!tabSet_) return;
  // Removing, adding and selecting tabs can each emit a change of the current tab. Unblocked, that
  // would run TabSetChange in the middle of the update, with an index that does not yet fit the
  // board list.
  const QSignalBlocker block(tabSet_);
  const int count = BoardCount(projekt_);
  while (tabSet_->count() > count) tabSet_->removeTab(tabSet_->count() - 1);
  for (int i = 0; i < count; ++i) {
    const QString text = BoardNameFromFile(projekt_.BoardList[size_t(i)]->TabText);
    if (i < tabSet_->count()) {
      if (tabSet_->tabText(i) != text) tabSet_->setTabText(i, text);
    } else {
      tabSet_->addTab(text);
    }
  }
  // Comes last because the tab of the current board may just have been added, and removals may
  // have moved the selection.
  tabSet_->setCurrentIndex(projekt_.BoardIndex);
}

// Takes the name as screen text and stores it in the file's encoding. The leading :: is needed
// here and in the next methods, as the members hide the free functions of the same name. The board
// belongs to the project; the caller gets a reference.
TBoard& TForm1::NewBoard(const QString& name, int32_t width, int32_t height) {
  // The model makes the board current once; the tab follows with its change
  // signal blocked, so no second store or restore takes place.
  TBoard& board = ::NewBoard(ctx_, projekt_, BoardNameToFile(name), width, height, hooks_);
  SyncTabs();
  return board;
}

void TForm1::SelectBoard(int index) {
  ::SelectBoard(ctx_, projekt_, index, hooks_);
  SyncTabs();
}

void TForm1::DeleteBoard(int index) {
  ::DeleteBoard(ctx_, projekt_, index, hooks_);
  SyncTabs();
}

// Reacts to the user's choice of a tab. An empty tab bar reports -1, and the index the model
// already has needs no switch.
void TForm1::TabSetChange(int index) {
  if (index < 0 || index == projekt_.BoardIndex) return;
  SelectBoard(index);
  // The template buttons, the component list and the element search follow
  // here once they exist.
}

void TForm1::NeuePlatine1Click() {
  if (!env_.NewBoardDialog) return;
  const std::optional<TNewBoardRequest> request = env_.NewBoardDialog(this);
  // An empty request means the dialog was cancelled, and the project stays untouched.
  if (!request) return;
  NewBoardFromRequest(*request);
  projekt_.BoardModified = true;
  UpdateViewSize();
  Message(QString::fromLatin1(ProductName), TBoardTexts::BoardAdded(request->Name.trimmed(), language_),
          TPromptIcon::Information);
}

void TForm1::Platinekopieren1Click() {
  ::CopyBoard(ctx_, projekt_, BoardCopyPrefix(uint8_t(language_)), hooks_);
  SyncTabs();
}

// A project keeps at least one board, so the last one is refused with a message before any
// question is asked.
void TForm1::Platinelschen1Click() {
  if (!CanDeleteBoard(projekt_)) {
    Message(QString::fromLatin1(ProductName), TBoardTexts::LastBoard(language_), TPromptIcon::Information);
    return;
  }
  const TBoard* board = CurrentBoard(projekt_);
  const QString name = board ? BoardNameFromFile(BoardName(*board)) : QString();
  const TPromptAnswer a = env_.Prompts.Message(
      this, {QString::fromLatin1(ProductName), TBoardTexts::DeleteBoard(name, language_),
             TPromptIcon::Question, TPromptButtons::OkCancel});
  if (a == TPromptAnswer::Ok) DeleteBoard(projekt_.BoardIndex);
  projekt_.BoardModified = true;
}

// The tabs are synchronised only when the model reports that the board moved.
void TForm1::MoveCurrentBoard(TBoardMove move) {
  if (::MoveBoard(projekt_, move)) SyncTabs();
}

void TForm1::Platinengrsse1Click() {
  if (TObjektList* list = CurrentObjektList(projekt_))
    for (auto& p : *list) p->Selected = false;
  // The properties panel that shows the board's size and name is not built
  // yet; it docks and flashes here.
  RepaintView();
}

// Each result flag triggers only the view work it calls for. The tabs are synchronised in every
// case, which is cheap, since SyncTabs leaves equal texts alone.
void TForm1::ApplyBoardProperties(const TBoardProperties& props) {
  const TBoardPropertiesResult r = ::ApplyBoardProperties(ctx_, projekt_, props);
  if (r.SizeChanged) UpdateViewSize();
  SyncTabs();
  if (r.InnerLayersChanged || r.DeletedObjekts > 0) RepaintView();
}

void TForm1::SaveUndoStateForPanel() {
  // The panel's busy mark and the command states join here with the panel.
  ::SaveUndoState(ctx_, projekt_);
}

void TForm1::RefreshPropertiesPanel() {
  // Nothing to show until the properties panel exists.
}

// Creates two actions per command, one in the given menu and one on the tab set, both calling the
// same handler. The tab set must exist by then, as it becomes parent of the second action.
void TForm1::BuildBoardMenu(QMenu* menu) {
  struct TItem {
    const char* Name;
    const char* Fallback;
    void (TForm1::*Handler)();
  };
  static constexpr TItem Items[] = {
      {"NeuePlatine1", "&New board...", &TForm1::NeuePlatine1Click},
      {"Platinekopieren1", "&Copy board", &TForm1::Platinekopieren1Click},
      {"Platinelschen1", "&Delete board", &TForm1::Platinelschen1Click},
      {"Platinenachlinks1", "Move to the &start", &TForm1::Platinenachlinks1Click},
      {"Platineeinsnachlinks1", "Move one place &left", &TForm1::Platineeinsnachlinks1Click},
      {"Platineeinsnachrechts1", "Move one place &right", &TForm1::Platineeinsnachrechts1Click},
      {"Platinenachrechts1", "Move to the &end", &TForm1::Platinenachrechts1Click},
      {"Platinengrsse1", "Board &properties...", &TForm1::Platinengrsse1Click},
  };
  // The tab set's pop-up menu offers the same commands under its own names.
  static constexpr const char* PopupNames[] = {
      "NeuePlatine2",          "Platinekopieren2",       "Platinelschen2",
      "Platinenachlinks2",     "Platineeinsnachlinks2",  "platineeinsnachrechts2",
      "Platinenachrechts2",    "Platineeinrichten1"};
  // Items and PopupNames are matched by index, so a command added, removed or moved in one table
  // needs the same change in the other.
  for (size_t i = 0; i < std::size(Items); ++i) {
    const TItem& item = Items[i];
    const auto handler = item.Handler;
    QAction* a = menu->addAction(MenuText(item.Name, item.Fallback));
    a->setObjectName(item.Name);
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    QAction* p = new QAction(MenuText(PopupNames[i], item.Fallback), tabSet_);
    p->setObjectName(PopupNames[i]);
    connect(p, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    tabSet_->addAction(p);
  }
}
