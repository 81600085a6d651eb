#include "platform/database/sample_data.h"

#include <QBuffer>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kalvex {
namespace {

constexpr int kSide = 32;

// Value noise in [0, 1) that depends only on its arguments, so the pictures
// are identical on every machine and every run.
double hashNoise(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u ^ std::uint32_t(x) * 0x85EBCA6Bu ^ std::uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return double(h & 0xFFFFFF) / double(0x1000000);
}

int clamp255(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

QRgb mix(QColor a, QColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return qRgb(clamp255(a.red() + (b.red() - a.red()) * t), clamp255(a.green() + (b.green() - a.green()) * t),
                clamp255(a.blue() + (b.blue() - a.blue()) * t));
}

QRgb shade(QColor c, double delta) {
    return qRgb(clamp255(c.red() + delta), clamp255(c.green() + delta), clamp255(c.blue() + delta));
}

QRgb pixel(Texture texture, int x, int y) {
    const double n = hashNoise(x, y, std::uint32_t(texture) + 1) - 0.5;  // -0.5 .. 0.5
    switch (texture) {
    case Texture::WhiteChipboard: {
        // Melamine white with the faint flecks of the chips under it.
        const bool fleck = hashNoise(x, y, 101) > 0.93;
        return fleck ? shade(QColor(214, 210, 200), n * 10) : shade(QColor(240, 238, 232), n * 8);
    }
    case Texture::OakChipboard: {
        // Wavy growth rings running along the length, with open pores.
        const double wave = y + 2.2 * std::sin(x * 0.21) + 1.1 * std::sin(x * 0.53 + 1.3);
        const double ring = 0.5 + 0.5 * std::sin(wave * 1.15);
        const QRgb base = mix(QColor(206, 163, 106), QColor(150, 103, 58), std::pow(ring, 3.0));
        const bool pore = hashNoise(x / 3, y, 202) > 0.86;
        return pore ? shade(QColor(base), -28) : shade(QColor(base), n * 10);
    }
    case Texture::Mdf:
        // Even fibre board: one tone, fine grain only.
        return shade(QColor(178, 142, 102), n * 12);
    case Texture::BirchPlywood: {
        // Pale birch face with broad, soft figure.
        const double wave = y * 0.55 + 1.6 * std::sin(x * 0.16 + y * 0.05);
        const double figure = 0.5 + 0.5 * std::sin(wave);
        return shade(QColor(mix(QColor(238, 220, 172), QColor(214, 186, 130), figure * 0.8)), n * 6);
    }
    case Texture::Hdf: {
        // Dark hardboard with the mesh print of its back side.
        const bool mesh = (x % 4 == 0) && (y % 4 == 0);
        return mesh ? shade(QColor(88, 62, 42), n * 6) : shade(QColor(116, 84, 58), n * 10);
    }
    case Texture::ClearGlass:
    case Texture::GreenGlass: {
        // A tinted pane: soft vertical gradient, a diagonal light streak and a
        // darker edge, the way glass looks from its side.
        const bool thick = texture == Texture::GreenGlass;
        const QColor top = thick ? QColor(170, 214, 204) : QColor(214, 238, 242);
        const QColor bottom = thick ? QColor(118, 178, 168) : QColor(170, 212, 222);
        QRgb c = mix(top, bottom, double(y) / (kSide - 1));
        const int d = x + y;
        if ((d >= 16 && d <= 19) || (d >= 23 && d <= 24)) c = mix(QColor(c), QColor(255, 255, 255), 0.65);
        if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) c = shade(QColor(c), thick ? -45 : -35);
        return c;
    }
    case Texture::Mirror: {
        // Polished silver: a diagonal gradient with two bright reflections.
        const double t = double(x + y) / (2 * (kSide - 1));
        QRgb c = mix(QColor(236, 238, 242), QColor(138, 144, 156), t);
        const int d = x - y;
        if (std::abs(d - 6) <= 1 || std::abs(d + 9) == 0) c = mix(QColor(c), QColor(255, 255, 255), 0.75);
        if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) c = shade(QColor(c), -50);
        return c;
    }
    }
    return qRgb(255, 255, 255);
}

}  // namespace

const std::vector<SampleMaterial>& sampleMaterials() {
    static const std::vector<SampleMaterial> materials = {
        {1, "Chipboard 16 mm white", 4.4, Texture::WhiteChipboard},
        {2, "Chipboard 16 mm oak", 4.4, Texture::OakChipboard},
        {3, "MDF 19 mm", 4, Texture::Mdf},
        {4, "Plywood 18 mm birch", 3.2, Texture::BirchPlywood},
        {5, "HDF 3 mm", 3, Texture::Hdf},
        {6, "Float glass 4 mm", 0, Texture::ClearGlass},
        {7, "Float glass 6 mm", 0, Texture::GreenGlass},
        {8, "Mirror 4 mm", 0, Texture::Mirror},
    };
    return materials;
}

QStringList sampleTapes() {
    return {QStringLiteral("PVC 0.4 mm white"), QStringLiteral("PVC 2 mm white"), QStringLiteral("ABS 2 mm oak")};
}

QStringList sampleNotes() {
    return {QStringLiteral("Grain along X"), QStringLiteral("Drill for hinges"), QStringLiteral("Polish all edges"),
            QStringLiteral("Handle side")};
}

QImage texturePicture(Texture texture) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) image.setPixel(x, y, pixel(texture, x, y));
    return image;
}

QByteArray toBmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 24-bit, the plain Windows bitmap every reader takes.
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

}  // namespace kalvex
