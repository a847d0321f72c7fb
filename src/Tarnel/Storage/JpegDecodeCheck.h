#pragma once

// Whether a JPEG's decoder finds all the data its picture needs. A JPEG can end with its end marker
// and pass ImageDataCheck while its scan holds a fraction of what the frame header announces: Qt's
// reader then warns and fills the rest with grey, yet reports success. Here libjpeg decodes the
// picture at an eighth of its size, which reads every coded block at little cost, and any warning of
// data that ran out counts against it.

#include <QIODevice>

namespace JpegDecodeCheck {

// Reads the device from its start; its position is put back where it was. To be asked only of a
// JPEG whose size is within ImportLimits, since the decoder allocates for it.
bool hasAllItsData(QIODevice& device);

} // namespace JpegDecodeCheck
