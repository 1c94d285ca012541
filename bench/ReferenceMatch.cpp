/*
 * Finds the shown number by drawing each candidate through Qt, caching the pictures by count, and
 * keeping the closest pixel match. Matching needs the application object that
 * startReferenceMatcher creates, because the pictures contain text; stopReferenceMatcher drops the
 * cache and then that object.
 */
#include "ReferenceMatch.h"

#include "ReferenceCount.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <memory>

namespace
{
std::unique_ptr<QGuiApplication> application;
QHash<long long, QImage> pictures;

// The reference is good only until the next call, which may clear or regrow the cache.
const QImage &pictureOf(long long count)
{
    auto found = pictures.constFind(count);
    if (found != pictures.constEnd())
        return *found;
    // The window counts down, so old numbers never come back.
    if (pictures.size() > 64)
        pictures.clear();
    QImage picture(ReferenceWidth, ReferenceHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    drawReferenceCount(painter, count);
    // The painter must let go of the picture before the cache takes it.
    painter.end();
    return *pictures.insert(count, picture);
}
} // namespace

void startReferenceMatcher(int &argc, char **argv)
{
    application = std::make_unique<QGuiApplication>(argc, argv);
}

void stopReferenceMatcher()
{
    pictures.clear();
    application.reset();
}

long long matchReference(const std::uint32_t *pixels, int pixelsPerLine,
                         const std::vector<long long> &candidates, int &differing)
{
    long long best = -1;
    // One more than the 120 x 36 pixels, so 4321: even a picture that differs everywhere beats it.
    // With no candidate of 0 or more, this stays and the result is -1.
    differing = ReferenceWidth * ReferenceHeight + 1;
    for (long long count : candidates) {
        if (count < 0)
            continue;
        const QImage &picture = pictureOf(count);
        int differ = 0;
        for (int y = 0; y < ReferenceHeight; ++y) {
            const auto *line = reinterpret_cast<const std::uint32_t *>(picture.constScanLine(y));
            const std::uint32_t *shown = pixels + y * pixelsPerLine;
            // The mask leaves out the unused top byte, so only colour counts.
            for (int x = 0; x < ReferenceWidth; ++x)
                differ += ((line[x] ^ shown[x]) & 0xffffffu) != 0;
        }
        // Strictly fewer, so on a tie the earlier candidate wins.
        if (differ < differing) {
            differing = differ;
            best = count;
            if (differ == 0)
                break;
        }
    }
    return best;
}
