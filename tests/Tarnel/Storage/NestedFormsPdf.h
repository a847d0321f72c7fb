#pragma once

// PDFs built in the tests: a page of given drawing, and pages that cost far more to draw than their
// size suggests.

#include <QByteArray>
#include <vector>

// A PDF of the given objects, numbered from 1, the first being the catalog.
inline QByteArray pdfOf(const std::vector<QByteArray>& objects)
{
    QByteArray pdf("%PDF-1.4\n");
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline QByteArray streamOf(const QByteArray& dictionary, const QByteArray& content)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
           "\nendstream";
}

// One page of `width` × `height` points drawn by `content`, which may use Helvetica as /F1; it
// paints no background of its own.
inline QByteArray onePagePdf(int width, int height, const QByteArray& content)
{
    return pdfOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " +
            QByteArray::number(height) + "] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        streamOf({}, content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
}

// A one-page PDF whose page draws form 0, and each form draws the next one `fanOut` times, down to
// the last, which fills a square: fanOut^depth squares from a file of about a kilobyte.
inline QByteArray nestedFormsPdf(int depth, int fanOut)
{
    std::vector<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 60 40] /Resources << /XObject << /F 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length 6 >>\nstream\n/F Do\nendstream",
    };
    for (int level = 0; level < depth; ++level) {
        const bool last = level + 1 == depth;
        QByteArray content = last ? QByteArray("0 0 1 rg 10 10 20 20 re f") : QByteArray();
        for (int i = 0; !last && i < fanOut; ++i)
            content += "/F Do ";
        const QByteArray resources = last ? QByteArray()
                                          : QByteArray("/Resources << /XObject << /F ") +
                                                QByteArray::number(6 + level) + " 0 R >> >> ";
        objects.push_back(streamOf("/Type /XObject /Subtype /Form /BBox [0 0 60 40] " + resources, content));
    }
    return pdfOf(objects);
}
