#pragma once
// The real main window under the offscreen platform, with scripted message
// boxes and file choosers and a settings folder of its own, and sample
// projects written with the project writer.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "model/board_list.h"
#include "model/layers.h"
#include "model/objekt.h"
#include "model/project_file.h"

namespace form_test {

// Answers in the order given; a message with no answer left is a test failure.
struct TScript {
  std::deque<TPromptAnswer> Answers;
  std::deque<QString> OpenNames;
  std::deque<QString> SaveNames;
  std::vector<TMessageRequest> Messages;  // every message shown
  int OpenCalls = 0;
  int SaveCalls = 0;

  TPrompts Prompts() {
    TPrompts p;
    p.Message = [this](QWidget*, const TMessageRequest& r) {
      Messages.push_back(r);
      if (Answers.empty()) {
        if (r.Buttons == TPromptButtons::Ok) return TPromptAnswer::Ok;
        ADD_FAILURE() << "unexpected question: " << r.Text.toStdString();
        return TPromptAnswer::Cancel;
      }
      const TPromptAnswer a = Answers.front();
      Answers.pop_front();
      return a;
    };
    p.OpenFile = [this](QWidget*, const TFileRequest&) {
      ++OpenCalls;
      if (OpenNames.empty()) return QString();
      QString n = OpenNames.front();
      OpenNames.pop_front();
      return n;
    };
    p.SaveFile = [this](QWidget*, const TFileRequest&) {
      ++SaveCalls;
      if (SaveNames.empty()) return QString();
      QString n = SaveNames.front();
      SaveNames.pop_front();
      return n;
    };
    return p;
  }
  // How many messages asked something (more than an OK button).
  int Questions() const {
    int n = 0;
    for (const auto& m : Messages) n += m.Buttons != TPromptButtons::Ok;
    return n;
  }
};

inline TObjektPtr Track(uint8_t layer, std::initializer_list<TFloatPoint> pts, int32_t width = 8000) {
  TObjektPtr t = NewObjekt();
  InitTrack(*t, width, layer);
  for (TFloatPoint p : pts) t->Points.push_back(p);
  return t;
}

inline TObjektPtr Pad(TFloatPoint at, double outerRadius = 9000, double drillRadius = 4000) {
  TObjektPtr p = NewObjekt();
  InitPad(*p, at, LayerC2, outerRadius, drillRadius, 1);
  return p;
}

// Two boards: "Main" (120 x 80 mm, grid 2.54 mm, active layer C1, zoom
// 0.002, two pads joined by a track) and "Second" (50 x 40 mm, one track),
// the second one stored as current.
inline void WriteSampleProject(const QString& fileName) {
  TContext ctx;
  TProjekt projekt;
  NewBoard(ctx, projekt, "Main", 1200000, 800000);
  ctx.GridPitch = 25400;
  ctx.ActiveLayer = LayerC1;
  ctx.ViewZoom = 0.002;
  TObjektList& a = projekt.BoardList[0]->Platine.ObjektList;
  a.push_back(Pad({200000, -200000}));
  a.push_back(Pad({600000, -200000}));
  a.push_back(Track(LayerC2, {{200000, -200000}, {600000, -200000}, {600000, -500000}}));
  a.push_back(Track(LayerC1, {{100000, -700000}, {1100000, -700000}}, 20000));
  ctx.MainScrollPos = {150, 80};
  NewBoard(ctx, projekt, "Second", 500000, 400000);
  ctx.GridPitch = 12700;
  projekt.BoardList[1]->Platine.ObjektList.push_back(
      Track(LayerC1, {{50000, -50000}, {450000, -350000}}));
  StoreBoardState(ctx, projekt);
  const TSaveResult r = SaveBoardFile(projekt, fileName, false, 1);
  ASSERT_TRUE(r.Succeeded) << r.ErrorText.toStdString();
}

inline QByteArray FileBytes(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

class TFormFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  TFormEnvironment Environment(int language = 1) {
    TFormEnvironment env;
    env.Prompts = script.Prompts();
    env.SettingsFolder = dir.filePath("settings") + "/";
    env.ProgramFolder = dir.filePath("program") + "/";
    env.LanguageNumber = language;
    env.ScreenDpi = 96;
    // The new-board dialog answers as if cancelled unless a test scripts it.
    env.NewBoardDialog = [](QWidget*) { return std::optional<TNewBoardRequest>(); };
    return env;
  }
  TForm1& MakeForm(int language = 1) {
    form = std::make_unique<TForm1>(Environment(language));
    return *form;
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Puts an object on the current board and marks the project changed, as an
  // edit would.
  void Edit(TForm1& f) {
    CurrentObjektList(f.Projekt())->push_back(Track(LayerC1, {{10000, -10000}, {90000, -10000}}));
    f.Projekt().BoardModified = true;
  }

  QTemporaryDir dir;
  TScript script;
  std::unique_ptr<TForm1> form;
};

}  // namespace form_test
