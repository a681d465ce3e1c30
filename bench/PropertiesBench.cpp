// Saving and loading back a traced event: what every logged line costs the log file
// listener's memory bank.
#include <benchmark/benchmark.h>

#include <memory>

#include "properties/StreamStorage.h"
#include "trace/TraceObject.h"
#include "util/DateTime.h"
#include "util/SecuredMemoryStream.h"

namespace kw {
namespace {

// A typical line: three arguments.
std::unique_ptr<trace::TTraceObject> SampleEvent() {
  auto event = std::make_unique<trace::TTraceObject>();
  event->SetTimeStamp(EncodeDateTime({2026, 12, 21, 9, 15, 2, 417}));
  event->SetSourceName(u"KEYWARD_LOG");
  event->SetEventType(1);
  event->SetEventID(911);
  event->SetActivityID(u"3120");
  event->SetMessage(u"UpdateAuthForms: form %p of %p found (%p) >>");
  event->SetArguments({u"Microsoft.WindowsStore_8wekyb3d8bbwe!App", 4711, true}, u"");
  return event;
}

void BM_TraceShapeSave(benchmark::State& state) {
  const auto event = SampleEvent();
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    event->SaveToStorage(&storage);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * stream.GetSize());
}
BENCHMARK(BM_TraceShapeSave);

// As the bank is read: a new event with its fixed children, loaded from the record.
void BM_TraceShapeLoad(benchmark::State& state) {
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  SampleEvent()->SaveToStorage(&storage);
  for (auto _ : state) {
    stream.SetPosition(0);
    const auto event = std::make_unique<trace::TTraceObject>();
    event->LoadFromStorage(&storage);
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * stream.GetSize());
}
BENCHMARK(BM_TraceShapeLoad);

void BM_TraceShapeSaveAndLoad(benchmark::State& state) {
  const auto source = SampleEvent();
  ThSecuredMemoryStream stream;
  properties::TkwStreamStorage storage(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    source->SaveToStorage(&storage);
    stream.SetPosition(0);
    const auto event = std::make_unique<trace::TTraceObject>();
    event->LoadFromStorage(&storage);
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceShapeSaveAndLoad);

// The part of a load that only makes the event's fixed children, for comparison.
void BM_TraceShapeMakeOnly(benchmark::State& state) {
  for (auto _ : state) {
    const auto event = std::make_unique<trace::TTraceObject>();
    benchmark::DoNotOptimize(event.get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceShapeMakeOnly);

}  // namespace
}  // namespace kw

BENCHMARK_MAIN();
