#pragma once
// The contents a new database file starts with, so that a first start works
// without preparation.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace kalvex {

enum class Texture { WhiteChipboard, OakChipboard, Mdf, BirchPlywood, Hdf, ClearGlass, GreenGlass, Mirror };

struct SampleMaterial {
    int Num;
    const char* Mat;
    double KW;
    Texture texture;
};

// The sample catalogue; sample jobs refer to these Num values.
const std::vector<SampleMaterial>& sampleMaterials();
QStringList sampleTapes();
QStringList sampleNotes();

// A 32 x 32 picture of the texture, the same every time.
QImage texturePicture(Texture texture);
// The image as Windows bitmap bytes, the form the catalogue keeps.
QByteArray toBmpBytes(const QImage& image);

}  // namespace kalvex
