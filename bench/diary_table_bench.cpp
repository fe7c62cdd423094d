// The main menu's diary table with a large diary: the menu's own document and style sheet, the
// panel's rows for state.range(0) runs (MainMenuDiaryPanel::DiaryRows, as many rows as the panel
// builds), put into "diary-table-body" and brought on screen (Context::Update and Render), then
// taken down again (the body emptied and the next Update, which frees the rows). The opening
// reports the heap the open table holds, in MB. The diary's largest file holds about 35,000
// runs as the game writes them.
//
//   build/release/bench/bench_diary_table
//   build/release/bench/bench_diary_table --benchmark_filter=Open

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/rml_recording.h"
#include "rml/rml.h"
#include "ui/screens/diary_file.h"
#include "ui/screens/main_menu_diary_panel.h"

namespace {

const char* const kFonts[] = {"GAME/Assets/Textures/Fonts/Teko-Bold.ttf",
                              "GAME/Assets/Textures/Fonts/Astloch-Regular.ttf",
                              "GAME/Assets/Textures/Fonts/UnifrakturCook-Bold.ttf"};

// Runs as the game records them: the eight grades, both clans, "mm:ss.hh" times.
std::vector<DiaryEntry> MakeRuns(int count) {
  static const char* const kGrades[] = {"C", "C+", "B", "B+", "A", "A+", "S", "S+"};
  std::vector<DiaryEntry> runs(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    DiaryEntry& run = runs[static_cast<std::size_t>(i)];
    run.grade = kGrades[i % 8];
    run.score = (i * 7919) % 250000;
    run.runType = i % 3 == 0 ? "FLORETH" : "SUNDREL";
    run.timeMillis = 60000 + (i * 104729) % 3540000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", run.timeMillis / 60000,
                  run.timeMillis / 1000 % 60, run.timeMillis % 1000 / 10);
    run.time = text;
    std::snprintf(text, sizeof text, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
    run.date = text;
    run.dateMillis = 1700000000 + std::int64_t{i} * 3600;
    run.completed = i % 2 == 0;
  }
  return runs;
}

// The heap in use, in MB: what the open table holds, whatever the allocator keeps mapped.
double HeapMegabytes() { return static_cast<double>(mallinfo2().uordblks) / 1048576.0; }

// The library with the game's fonts and the main menu's document, its diary panel shown.
struct MenuDocument {
  MenuDocument() {
    if (!std::filesystem::is_directory("GAME")) std::filesystem::current_path(KELVARIS_SOURCE_DIR);
    Rml::SetRenderInterface(&render);
    Rml::SetSystemInterface(&system);
    Rml::Initialise();
    for (const char* font : kFonts) Rml::LoadFontFace(font);
    context = Rml::CreateContext("bench", {1280, 720});
    document = context->LoadDocument("GAME/Assets/RML/main_menu.rml");
    document->Show();
    document->GetElementById("diary-content")->SetClass("visible", true);
    body = document->GetElementById("diary-table-body");
    context->Update();
  }
  ~MenuDocument() {
    Rml::Shutdown();
    Rml::SetRenderInterface(nullptr);
    Rml::SetSystemInterface(nullptr);
  }
  void Open(const std::string& rows) {
    body->SetInnerRML(rows);
    context->Update();
    render.draws.clear();
    context->Render();
  }
  void Close() {
    body->SetInnerRML("");
    context->Update();
  }
  RecordingRenderInterface render;
  QuietSystemInterface system;
  Rml::Context* context = nullptr;
  Rml::ElementDocument* document = nullptr;
  Rml::Element* body = nullptr;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Diaries of 2,000 to 35,000 runs (the largest file the game keeps), each opened once: the
// first opening is the one the player waits for.
void DiarySizes(benchmark::internal::Benchmark* benchmark) {
  for (const int runs : {2000, 21000, 28000, 35000}) benchmark->Arg(runs);
  benchmark->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

void BM_DiaryTableOpen(benchmark::State& state) {
  MenuDocument menu;
  const std::string rows = MainMenuDiaryPanel::DiaryRows(MakeRuns(int(state.range(0))));
  double added = 0.0;
  for (auto _ : state) {
    const double before = HeapMegabytes();
    const Clock::time_point start = Clock::now();
    menu.Open(rows);
    state.SetIterationTime(Seconds(start));
    added = HeapMegabytes() - before;
    menu.Close();
  }
  state.counters["heap_added_mb"] = added;
  menu.Open(rows);
  state.counters["rows"] = menu.body->GetNumChildren();
}
BENCHMARK(BM_DiaryTableOpen)->Apply(DiarySizes);

void BM_DiaryTableClose(benchmark::State& state) {
  MenuDocument menu;
  const std::string rows = MainMenuDiaryPanel::DiaryRows(MakeRuns(int(state.range(0))));
  for (auto _ : state) {
    menu.Open(rows);
    const Clock::time_point start = Clock::now();
    menu.Close();
    state.SetIterationTime(Seconds(start));
  }
}
BENCHMARK(BM_DiaryTableClose)->Apply(DiarySizes);

}  // namespace
