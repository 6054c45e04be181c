/*
 * Reads a file's bytes whole and unchanged, or gives an empty array.
 */
#include "render/ShaderSources.h"

#include <QFile>

QByteArray readShaderSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
