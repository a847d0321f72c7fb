/*
 * Runs libjpeg over a device and discards the pixels, keeping only whether the data ran out.
 * hasAllItsData rewinds and calls decodesWhole, which connects a source manager that reads the
 * device in blocks and an error manager that turns warnings into a flag. The warning fillBuffer
 * raises at the end of the data passes through that same error manager, so noteMessage sees it. A
 * fatal error jumps back into decodesWhole and counts as a failure.
 */
#include "JpegDecodeCheck.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs <cstdio> first.
#include <jerror.h>
#include <jpeglib.h>

namespace JpegDecodeCheck {
namespace {

// libjpeg's source, reading the device. Plain data: libjpeg's errors leave through longjmp.
struct DeviceSource
{
    // Must stay the first member: info->src points here, and sourceOf casts that pointer back to
    // the whole struct.
    jpeg_source_mgr manager;
    QIODevice* device;
    JOCTET buffer[16 * 1024];
};

DeviceSource& sourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<DeviceSource*>(info->src);
}

void startSource(j_decompress_ptr) {}

// At the end of the data, like libjpeg's own sources: a warning, then an end marker.
boolean fillBuffer(j_decompress_ptr info)
{
    DeviceSource& source = sourceOf(info);
    const qint64 read = source.device->read(reinterpret_cast<char*>(source.buffer), sizeof source.buffer);
    if (read > 0) {
        source.manager.bytes_in_buffer = size_t(read);
    } else {
        WARNMS(info, JWRN_JPEG_EOF);
        source.buffer[0] = 0xFF;
        source.buffer[1] = JPEG_EOI;
        source.manager.bytes_in_buffer = 2;
    }
    source.manager.next_input_byte = source.buffer;
    return TRUE;
}

void skip(j_decompress_ptr info, long count)
{
    DeviceSource& source = sourceOf(info);
    // With 10000 bytes buffered and full reads, skipping 40000 leaves 30000, then 13616 after one
    // block of 16384; the next block covers that and keeps 2768 bytes. Past the end, fillBuffer
    // supplies two bytes a turn, so the loop still ends.
    while (count > long(source.manager.bytes_in_buffer)) {
        count -= long(source.manager.bytes_in_buffer);
        fillBuffer(info);
    }
    source.manager.next_input_byte += count;
    source.manager.bytes_in_buffer -= size_t(count);
}

void endSource(j_decompress_ptr) {}

struct Errors
{
    // First for the same reason: errorsOf casts info->err back.
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    bool dataMissing;
};

Errors& errorsOf(j_common_ptr info)
{
    return *reinterpret_cast<Errors*>(info->err);
}

[[noreturn]] void leave(j_common_ptr info)
{
    std::longjmp(errorsOf(info).exit, 1);
}

// Negative levels are warnings; the others trace and are not wanted.
void noteMessage(j_common_ptr info, int level)
{
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        errorsOf(info).dataMissing = true;
}

// No object with a destructor lives here: an error longjmps out of libjpeg to the setjmp.
bool decodesWhole(QIODevice& device)
{
    jpeg_decompress_struct info;
    Errors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leave;
    errors.manager.emit_message = noteMessage;
    errors.dataMissing = false;
    if (setjmp(errors.exit)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // libjpeg's permanent pool owns this, so jpeg_destroy_decompress frees it on both ways out.
    auto* source = static_cast<DeviceSource*>((*info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(DeviceSource)));
    // Zero bytes buffered make libjpeg's first read call fillBuffer.
    source->manager = {nullptr, 0, startSource, fillBuffer, skip, jpeg_resync_to_restart, endSource};
    source->device = &device;
    info.src = &source->manager;
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    // A progressive file has all its scans read by jpeg_start_decompress, so the flag may be set
    // before the first row.
    while (info.output_scanline < info.output_height && !errors.dataMissing)
        jpeg_read_scanlines(&info, row, 1);
    const bool whole = !errors.dataMissing;
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

bool hasAllItsData(QIODevice& device)
{
    const qint64 position = device.pos();
    const bool whole = device.seek(0) && decodesWhole(device);
    device.seek(position);
    return whole;
}

} // namespace JpegDecodeCheck
