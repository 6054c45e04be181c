#include "render/DepthShader.h"
#include "render/DiffuseShader.h"
#include "render/ScreenQuad.h"
#include "support/Skip.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iterator>

namespace {

// One letter per light kind in the rows' sequences.
constexpr char kindLetters[] = {'d', 'p', 's'};

// Every sequence of count lights.
QList<QByteArray> everySequence(int count)
{
    QList<QByteArray> sequences{QByteArray()};
    for (int i = 0; i < count; ++i) {
        QList<QByteArray> longer;
        for (const QByteArray &sequence : sequences)
            for (char letter : kindLetters)
                longer << sequence + letter;
        sequences = longer;
    }
    return sequences;
}

// Each kind alone, and directional, point and spot in turn from each of the
// three: every kind at every index.
QList<QByteArray> everyKindAtEveryIndex(int count)
{
    QList<QByteArray> sequences;
    for (char letter : kindLetters)
        sequences << QByteArray(count, letter);
    for (int first = 0; first < 3; ++first) {
        QByteArray sequence;
        for (int i = 0; i < count; ++i)
            sequence += kindLetters[(first + i) % 3];
        sequences << sequence;
    }
    return sequences;
}

DiffuseShader::Kinds kindsFrom(const QByteArray &sequence)
{
    DiffuseShader::Kinds kinds;
    kinds.count = int(sequence.size());
    for (int i = 0; i < kinds.count; ++i)
        kinds.kinds[i] = LightKind(std::find(std::begin(kindLetters), std::end(kindLetters), sequence[i])
                                   - std::begin(kindLetters));
    return kinds;
}

// GLSL 1.20 has no flat varyings: where the driver has GL_EXT_gpu_shader4,
// the shaders take GLSL 1.30's through it. The reference compiler knows no
// such extension and leaves that branch out, so the branch is compiled a
// second time, taken, as GLSL 1.30, which has flat varyings of its own.
// Empty for a shader without the branch.
QByteArray withFlatVaryings(const QByteArray &source)
{
    const QByteArray branch = "#ifdef GL_EXT_gpu_shader4";
    const QByteArray version = "#version 120\n";
    if (!source.contains(branch) || !source.startsWith(version))
        return {};
    QByteArray flat = source;
    flat.replace(0, version.size(), "#version 130\n");
    flat.replace(branch, "#if 1");
    return flat;
}

// The errors the reference compiler found, by file: it prints every file's
// name, then what it found in it.
QString errorsByFile(const QString &output, const QStringList &files)
{
    QStringList reports;
    QString file;
    QStringList errors;
    const auto finish = [&]() {
        if (!errors.isEmpty())
            reports << file + QStringLiteral(":\n") + errors.join(QLatin1Char('\n'));
        errors.clear();
    };
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (files.contains(line)) {
            finish();
            file = line;
        } else if (line.startsWith(QStringLiteral("ERROR"))) {
            errors << line;
        }
    }
    finish();
    return reports.join(QLatin1Char('\n'));
}

} // namespace

// Every shader source the program can build passes the Khronos reference
// compiler, glslangValidator, for the GLSL version it declares: the
// shading program's variants for the sequences of light kinds, each with
// and without flat varyings, without a shadow and with the first
// directional light shadowed, with its own fragment shader and with the
// straightforward one the picture tests hold it against; the shadow map's
// depth program and the screen quad's. The sources come from the program's own code, exactly as it hands
// them to the driver. A driver is free to accept more than the language
// allows; the next one may not.
class ShaderCompileTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyShaderCompiles_data();
    void everyShaderCompiles();

private:
    QString m_compiler;
};

void ShaderCompileTest::initTestCase()
{
    m_compiler = QStandardPaths::findExecutable(QStringLiteral("glslangValidator"));
}

void ShaderCompileTest::everyShaderCompiles_data()
{
    QTest::addColumn<QList<QByteArray>>("sequences");
    QTest::addColumn<bool>("screenQuad");

    QTest::newRow("screen quad and depth program") << QList<QByteArray>() << true;
    // The terms of a variant follow its lights one by one, each by its kind
    // and index. Every sequence up to the yard's four lights, and beyond,
    // every kind at every index up to the eight the program takes.
    QTest::newRow("no lights") << everySequence(0) << false;
    QTest::newRow("every sequence of 1 light") << everySequence(1) << false;
    for (int count = 2; count <= 4; ++count)
        QTest::addRow("every sequence of %d lights", count) << everySequence(count) << false;
    for (int count = 5; count <= DiffuseShader::maxLights; ++count)
        QTest::addRow("every kind at every index of %d lights", count) << everyKindAtEveryIndex(count) << false;
}

void ShaderCompileTest::everyShaderCompiles()
{
    QFETCH(QList<QByteArray>, sequences);
    QFETCH(bool, screenQuad);
    if (m_compiler.isEmpty())
        MAVLE_SKIP(QStringLiteral("glslangValidator, the reference compiler (Debian: glslang-tools), is not installed"));

    // Named after what they are, as the compiler's messages name them; the
    // stage comes from the ending.
    QList<QPair<QString, QByteArray>> shaders;
    const auto add = [&shaders](const QString &name, const char *stage, const QByteArray &source) {
        shaders << qMakePair(QStringLiteral("%1.%2").arg(name, QLatin1String(stage)), source);
        const QByteArray flat = withFlatVaryings(source);
        if (!flat.isEmpty())
            shaders << qMakePair(QStringLiteral("%1-flat.%2").arg(name, QLatin1String(stage)), flat);
    };
    if (screenQuad) {
        const ShaderSources quad = ScreenQuad::sources();
        add(QStringLiteral("screen-quad"), "vert", quad.vertex);
        add(QStringLiteral("screen-quad"), "frag", quad.fragment);
        const ShaderSources depth = DepthShader::sources();
        add(QStringLiteral("depth"), "vert", depth.vertex);
        add(QStringLiteral("depth"), "frag", depth.fragment);
    }
    for (const QByteArray &sequence : sequences) {
        const QString lights = sequence.isEmpty() ? QStringLiteral("none") : QString::fromLatin1(sequence);
        DiffuseShader::Kinds kinds = kindsFrom(sequence);
        const ShaderSources program = DiffuseShader::sources(kinds);
        add(QStringLiteral("diffuse-") + lights, "vert", program.vertex);
        add(QStringLiteral("diffuse-") + lights, "frag", program.fragment);
        // With the program's own vertex shader.
        add(QStringLiteral("reference-") + lights, "frag",
            DiffuseShader::sources(kinds, QStringLiteral(":/Reference/ReferenceDiffuse.fs")).fragment);
        // The first directional light shadowed, as a frame with a shadow
        // map does.
        kinds.shadowed = int(sequence.indexOf('d'));
        if (kinds.shadowed >= 0) {
            const ShaderSources shadowed = DiffuseShader::sources(kinds);
            add(QStringLiteral("shadowed-") + lights, "vert", shadowed.vertex);
            add(QStringLiteral("shadowed-") + lights, "frag", shadowed.fragment);
        }
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList files;
    for (const auto &[name, source] : std::as_const(shaders)) {
        QVERIFY2(!source.isEmpty(), qPrintable(name + QStringLiteral(" is empty")));
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(source), source.size());
        files << name;
    }

    // A shader without a version line is GLSL 1.10, as OpenGL reads it.
    QProcess compiler;
    compiler.setWorkingDirectory(folder.path());
    compiler.setProcessChannelMode(QProcess::MergedChannels);
    compiler.start(m_compiler, QStringList{QStringLiteral("-d")} + files);
    QVERIFY2(compiler.waitForFinished(120000), qPrintable(compiler.errorString()));
    const QString output = QString::fromLocal8Bit(compiler.readAll());
    if (compiler.exitStatus() != QProcess::NormalExit || compiler.exitCode() != 0) {
        // Kept, to read the shaders the messages point into.
        folder.setAutoRemove(false);
        const QString errors = errorsByFile(output, files);
        QFAIL(qPrintable(QStringLiteral("glslangValidator exits with %1 on %2 shaders (kept in %3):\n%4")
                             .arg(compiler.exitCode())
                             .arg(files.size())
                             .arg(folder.path(), errors.isEmpty() ? output : errors)));
    }
}

QTEST_GUILESS_MAIN(ShaderCompileTest)
#include "ShaderCompileTest.moc"
