#include <QBoxLayout>
#include <QToolButton>
#include <utility>

#include "app/languages.h"
#include "app/main_window.h"
#include "controls/kvb_spin_edit.h"

namespace {

struct TSizeEditSpec {
  const char* Name;
  float Min;
  float Max;
  float Step;
  int Decimals;
};

constexpr TSizeEditSpec SizeEditSpecs[] = {
    {"SE_Breite", 0.0f, 99.99f, 0.01f, 2},   {"SE_Aussen", 0.05f, 99.99f, 0.01f, 2},
    {"SE_Innen", 0.0f, 99.99f, 0.01f, 2},    {"SE_SMDPad_X", 0.05f, 99.99f, 0.01f, 2},
    {"SE_SMDPad_Y", 0.05f, 99.99f, 0.01f, 2}, {"SE_FreistanzOffset", 0.0f, 10.0f, 0.1f, 1},
};

// The length an edit shows, in mm. The edit reads its mil back through
// 39.37, which is not the inverse of the 0.0254 it shows them with: taken at
// its word, 1000 mil would be 25.4005 mm, and every switch of the unit would
// grow the sizes a little. Undoing the 39.37 gives the shown mil exactly.
double EditMm(const TKvbSpinEdit& e) {
  return e.MIL() ? double(e.Value()) * 39.37 * 0.0254 : double(e.Value());
}

int32_t EditUnits(const TKvbSpinEdit& e) { return RoundHalfEven(EditMm(e) * 10000.0); }

// Diameters are kept as twice a whole radius, as pads store them.
double EditDiameter(const TKvbSpinEdit& e) { return 2.0 * RoundHalfEven(EditMm(e) * 5000.0); }

}  // namespace

void TForm1::InstallUnits() {
  sbEinheit_ = new QToolButton(statusPanel2_);
  sbEinheit_->setObjectName("SB_Einheit");
  sbEinheit_->setText(QString::fromStdString(ctx_.UnitText));
  SetControlHint(sbEinheit_, "SB_Einheit");
  connect(sbEinheit_, &QToolButton::clicked, this, [this] { SB_EinheitClick(); });
  static_cast<QBoxLayout*>(statusPanel2_->layout())->insertWidget(0, sbEinheit_);

  // The size edits belong to the tool panel; they are here because the unit
  // switch converts them and reads the sizes back.
  auto* panel = static_cast<QBoxLayout*>(toolPanel_->layout());
  TKvbSpinEdit** edits[] = {&seBreite_, &seAussen_, &seInnen_, &seSmdPadX_, &seSmdPadY_, &seFreistanzOffset_};
  for (size_t i = 0; i < std::size(edits); ++i) {
    const TSizeEditSpec& spec = SizeEditSpecs[i];
    auto* e = new TKvbSpinEdit(toolPanel_);
    e->setObjectName(spec.Name);
    e->SetMin(spec.Min);
    e->SetMax(spec.Max);
    e->SetStep(spec.Step);
    e->SetNachkommaStellen(spec.Decimals);
    SetControlHint(e, spec.Name);
    panel->insertWidget(panel->count() - 1, e);  // before the closing stretch
    *edits[i] = e;
  }
  LoadSizeEdits();
}

std::vector<TKvbSpinEdit*> TForm1::SizeEdits() const {
  std::vector<TKvbSpinEdit*> edits;
  for (TKvbSpinEdit* e : {seBreite_, seAussen_, seInnen_, seSmdPadX_, seSmdPadY_, seFreistanzOffset_})
    if (e) edits.push_back(e);
  return edits;
}

void TForm1::LoadSizeEdits() {
  if (!seBreite_) return;
  TScopedValue lock(SizeEditsLocked, true);
  seBreite_->SetValue(float(ctx_.TrackWidth / 10000.0));
  seAussen_->SetValue(float(settings_.PadOuterDiameter / 10000.0));
  seInnen_->SetValue(float(settings_.PadDrillDiameter / 10000.0));
  seSmdPadX_->SetValue(float(settings_.SmdPadWidth / 10000.0));
  seSmdPadY_->SetValue(float(settings_.SmdPadHeight / 10000.0));
  seFreistanzOffset_->SetValue(float(ctx_.GroundClearance / 10000.0));
  ToolTrackWidth = EditUnits(*seBreite_);
  ToolPadOuter = EditUnits(*seAussen_);
  ToolPadDrill = EditUnits(*seInnen_);
  ToolSmdWidth = EditUnits(*seSmdPadX_);
  ToolSmdHeight = EditUnits(*seSmdPadY_);
}

void TForm1::SB_EinheitClick() {
  ctx_.UseMil = !ctx_.UseMil;
  SetUnits();
}

void TForm1::SetUnits() {
  ctx_.UnitText = ctx_.UseMil ? "mil" : "mm";
  if (sbEinheit_) sbEinheit_->setText(QString::fromStdString(ctx_.UnitText));
  // The first call comes after the settings are read: the edits take them.
  if (!std::exchange(sizeEditsLoaded_, true)) LoadSizeEdits();
  {
    TScopedValue lock(SizeEditsLocked, true);
    for (TKvbSpinEdit* e : SizeEdits()) {
      if (e->MIL() == ctx_.UseMil) continue;
      // The edit converts through its own factors, which drift on the way
      // back; it shows again the length it showed.
      const double mm = EditMm(*e);
      e->SetMIL(ctx_.UseMil);
      e->SetValue(float(mm));
    }
  }
  SetGrid(ctx_.GridPitch);
  if (seBreite_) {
    ctx_.TrackWidth = EditUnits(*seBreite_);
    ToolTrackWidth = ctx_.TrackWidth;
    ToolPadDrill = EditDiameter(*seInnen_);
    ToolPadOuter = EditDiameter(*seAussen_);
    ToolSmdWidth = EditUnits(*seSmdPadX_);
    ToolSmdHeight = EditUnits(*seSmdPadY_);
  }
  RepaintRuler(true);
  RepaintRuler(false);
}
