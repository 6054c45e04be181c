#pragma once

#include <QByteArray>
#include <QString>

// The text of a program's two shaders, exactly as it goes to the driver: what
// the program compiles is what a test can check.
struct ShaderSources
{
    QByteArray vertex;
    QByteArray fragment;
};

// A shader compiled into the program (a ":/Shaders/" path), or any other file;
// empty when it cannot be read, which then fails to compile.
QByteArray readShaderSource(const QString &path);
