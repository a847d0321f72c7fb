// Every edit save reads the document it replaces to keep the layer entries this version cannot
// read. A document of 2,000,000 such entries (28 MB, within the 64 MiB the library reads) must
// decode in under a second: the time grows with the document's size alone.

#include "QuilloryCore/Annotation/RectangleLayer.h"
#include "QuilloryCore/Document/EditDocument.h"

#include <benchmark/benchmark.h>

namespace {

// One rectangle and the plain look, then `count` entries of a kind this version does not know, 14
// bytes each with their commas.
QByteArray documentWithUnknownLayers(int count)
{
    EditDocument document({RectangleLayer(RGBA{0, 0, 0, 1}, 2, QRectF(1, 2, 3, 4), false)}, BeautifyOptions());
    document.unknownLayers.assign(std::size_t(count), QByteArrayLiteral(R"({"kind":"zz"})"));
    return document.encoded();
}

void BM_DecodeDocumentOfUnknownLayers(benchmark::State& state)
{
    const QByteArray json = documentWithUnknownLayers(int(state.range(0)));
    std::size_t kept = 0;
    for (auto _ : state)
        kept = EditDocument::decode(json).unknownLayers.size();
    if (kept != std::size_t(state.range(0)))
        state.SkipWithError("the unknown entries were not all kept");
    state.counters["MB"] = double(json.size()) / 1e6;
    state.SetBytesProcessed(qint64(state.iterations()) * json.size());
}
BENCHMARK(BM_DecodeDocumentOfUnknownLayers)->Arg(20'000)->Arg(200'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

} // namespace
