#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "support/WarningRecorder.h"
#include "support/YardFixture.h"

#include <QSet>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

constexpr int frameMs = YardFixture::routeFrameMs;

// Walks the tree from its root: every node must be found exactly once, and
// each child's parent link must point back to the node that lists it. A
// node listed twice, or by a parent it no longer names, would be visited
// twice by every pass and stands in the way of a clean teardown.
QString checkTree(const AbstractObject &root)
{
    QSet<const AbstractObject *> seen;
    std::function<QString(const AbstractObject &)> walk = [&](const AbstractObject &node) -> QString {
        if (seen.contains(&node))
            return QStringLiteral("a node is reached twice (%1 nodes seen so far)").arg(seen.size());
        seen.insert(&node);
        for (const AbstractObject *child : node.children()) {
            if (!child)
                return QStringLiteral("a null child");
            if (child->parent() != &node)
                return QStringLiteral("a child whose parent link points elsewhere");
            QString failure = walk(*child);
            if (!failure.isEmpty())
                return failure;
        }
        return {};
    };
    return walk(root);
}

// YardFixture's route on a scene that the test does not own, such as the
// one inside the program's view.
void carryTheCarIntoTheCompactor(Scene &scene)
{
    SceneDriver driver(scene);
    driver.frame(frameMs);
    driver.driveToTheCar();
    driver.carryToTheCompactor();
}

} // namespace

// Tearing the yard down at every stage of the car's way, and closing the
// program's window while the compactor crushes: every node goes exactly once
// (the sanitizer build reports a node freed twice, used after it was freed,
// or never freed), and nothing is printed.
class ShutdownTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void yardIsDestroyedCleanly_data();
    void yardIsDestroyedCleanly();
    void windowClosedWhileCrushing_data();
    void windowClosedWhileCrushing();

private:
    // Warnings printed while a yard or a window is torn down. Installed
    // once Qt Test has installed its own handler.
    std::unique_ptr<WarningRecorder> m_warnings;
};

void ShutdownTest::initTestCase()
{
    m_warnings = std::make_unique<WarningRecorder>();
}

void ShutdownTest::cleanupTestCase()
{
    m_warnings.reset();
}

void ShutdownTest::init()
{
    m_warnings->clear();
}

enum class Stage {
    OnTheGround,
    OnTheHook,
    Crushing,
    Returning,
    Crushed
};
Q_DECLARE_METATYPE(Stage)

void ShutdownTest::yardIsDestroyedCleanly_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::newRow("car on the ground") << Stage::OnTheGround;
    QTest::newRow("car on the hook") << Stage::OnTheHook;
    QTest::newRow("compactor crushing") << Stage::Crushing;
    QTest::newRow("compactor returning") << Stage::Returning;
    QTest::newRow("car crushed and piled, compactor at rest") << Stage::Crushed;
}

void ShutdownTest::yardIsDestroyedCleanly()
{
    QFETCH(Stage, stage);
    {
        YardFixture yard;
        Scene &scene = yard.scene();
        yard.frame(frameMs);

        if (stage == Stage::OnTheHook) {
            yard.driveToTheCar();
            QCOMPARE(scene.transferState(), Scene::OnHook);
            // Swing and drive the car about on the hook for a while.
            yard.hold({Qt::Key_Q, Qt::Key_W}, 20, frameMs);
            yard.hold({Qt::Key_E, Qt::Key_R}, 20, frameMs);
            QCOMPARE(scene.car().parent(), scene.crane().hook());
        } else if (stage != Stage::OnTheGround) {
            yard.driveToTheCar();
            yard.carryToTheCompactor();
            QCOMPARE(scene.transferState(), Scene::InCompactor);
            // A few crushing frames, then on to the stage asked for.
            for (int i = 0; i < 5; ++i)
                yard.frame(frameMs);
            QCOMPARE(scene.compactor().phase(), Compactor::Crushing);
            const Compactor::CrushPhase wanted = stage == Stage::Crushing    ? Compactor::Crushing
                                                 : stage == Stage::Returning ? Compactor::Returning
                                                                             : Compactor::Idle;
            for (int i = 0; i < 1000 && scene.compactor().phase() != wanted; ++i)
                yard.frame(frameMs);
            QCOMPARE(scene.compactor().phase(), wanted);
            if (stage == Stage::Crushed) {
                // At rest the compactor pushes the block onto the pile, on
                // a mount of its own that the compactor carries.
                for (int i = 0; i < 1000 && !scene.isPiled(0); ++i)
                    yard.frame(frameMs);
                QVERIFY(scene.isPiled(0));
                QCOMPARE(scene.car().parent()->parent(), static_cast<AbstractObject *>(&scene.compactor()));
            } else {
                QCOMPARE(scene.car().parent(), static_cast<AbstractObject *>(&scene.compactor()));
            }
        }
        const QString tree = checkTree(scene);
        QVERIFY2(tree.isEmpty(), qPrintable(tree));
        // The yard, its GL buffers and its context go here.
    }
    QVERIFY2(m_warnings->warnings().isEmpty(), qPrintable(m_warnings->text()));
}

void ShutdownTest::windowClosedWhileCrushing_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("closed, then destroyed") << true;
    QTest::newRow("destroyed while shown") << false;
}

// The program's own window: the car is brought into the compactor of the
// view's world, the view runs crushing frames, and the window goes.
void ShutdownTest::windowClosedWhileCrushing()
{
    QFETCH(bool, closeFirst);
    auto window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    GLWidget *view = window->view();
    QTRY_VERIFY(view->scene() != nullptr);
    Scene &scene = *view->scene();

    // Between two of the view's frames, so no key of its own interferes.
    carryTheCarIntoTheCompactor(scene);
    QCOMPARE(scene.transferState(), Scene::InCompactor);
    QCOMPARE(scene.compactor().phase(), Compactor::Crushing);
    const float progress = scene.compactor().progress();

    // The view's own frames carry the stroke on.
    QTRY_VERIFY(scene.compactor().progress() > progress + 0.05f);
    QCOMPARE(scene.compactor().phase(), Compactor::Crushing);
    const QString tree = checkTree(scene);
    QVERIFY2(tree.isEmpty(), qPrintable(tree));

    if (closeFirst) {
        QVERIFY(window->close());
        QCoreApplication::processEvents();
    }
    window.reset();
    QCoreApplication::processEvents();
    QVERIFY2(m_warnings->warnings().isEmpty(), qPrintable(m_warnings->text()));
}

QTEST_MAIN(ShutdownTest)
#include "ShutdownTest.moc"
