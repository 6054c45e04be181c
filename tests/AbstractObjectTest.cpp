/*
 * Checks how a tree of AbstractObject nodes keeps its links, its matrices and the order in which a
 * pass visits it. Recording nodes share one QStringList: each writes its name there and then calls
 * the base class, whose forwarding to the children is what the tests observe. runPass() clears
 * that list, starts one pass at a given node and returns the names, so that a test compares a
 * whole traversal at once. The matrix tests instead set local matrices, run updateWorldMatrix()
 * from the root and compare with products computed by hand.
 */
#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "scene/AbstractObject.h"
#include "scene/DrawList.h"
#include "scene/Light.h"
#include "support/Compare.h"

#include <QMatrix4x4>
#include <QStringList>
#include <QTest>

#include <functional>

namespace {

// A node that writes "<name>" into a shared log whenever a pass reaches it,
// before handing the pass on to its children as every override does.
class RecordingObject : public AbstractObject
{
public:
    // The log is kept by reference and shared by the nodes of a test, so it has to outlive them;
    // the tests declare it before the first node.
    RecordingObject(AbstractObject *parent, const QString &name, QStringList &log)
        : AbstractObject(parent)
        , m_name(name)
        , m_log(log)
    {
    }

    void animate(const Input &input, const FrameClock &clock) override
    {
        record();
        // Calling an empty std::function throws, and most nodes have no hook. The hook runs before
        // the base class goes on to this node's children, but while the parent is still going
        // through its own.
        if (onAnimate)
            onAnimate();
        AbstractObject::animate(input, clock);
    }
    void updateWorldMatrix() override
    {
        record();
        AbstractObject::updateWorldMatrix();
    }
    void interact() override
    {
        record();
        AbstractObject::interact();
    }
    void collectLights(QVector<Light *> &lights) override
    {
        record();
        AbstractObject::collectLights(lights);
    }
    void draw(DrawList &list) override
    {
        record();
        AbstractObject::draw(list);
    }

    // Extra work done during this node's own animate, before its children.
    std::function<void()> onAnimate;

private:
    void record() { m_log << m_name; }

    QString m_name;
    QStringList &m_log;
};

// Selects which of the recorded methods runPass() calls, so that one test body can be repeated for
// several passes as a data column.
enum class Pass {
    Animate,
    UpdateWorldMatrix,
    Interact,
    CollectLights,
    Draw
};

// Runs one pass from the given node and returns the names in visiting order.
QStringList runPass(AbstractObject &from, Pass pass, QStringList &log)
{
    // Drops the names of an earlier pass, so that a test can call this several times with the same
    // log. It must be the log the nodes were built with, or the result stays empty.
    log.clear();
    // Default-made arguments are enough here: the recording overrides only hand them on to the
    // base class.
    Input input;
    FrameClock clock;
    DrawList meshes;
    QVector<Light *> lights;
    switch (pass) {
    case Pass::Animate:
        from.animate(input, clock);
        break;
    case Pass::UpdateWorldMatrix:
        from.updateWorldMatrix();
        break;
    case Pass::Interact:
        from.interact();
        break;
    case Pass::CollectLights:
        from.collectLights(lights);
        break;
    case Pass::Draw:
        from.draw(meshes);
        break;
    }
    return log;
}

// Fills the table for the tests whose traversal order must be the same in each pass; their _data
// slots do nothing but call this.
void addPassRows()
{
    QTest::addColumn<Pass>("pass");
    QTest::newRow("animate") << Pass::Animate;
    QTest::newRow("updateWorldMatrix") << Pass::UpdateWorldMatrix;
    QTest::newRow("interact") << Pass::Interact;
    QTest::newRow("collectLights") << Pass::CollectLights;
    QTest::newRow("draw") << Pass::Draw;
}

// A tolerance fitting single precision, relative to each element's size.
constexpr double matrixTolerance = 1e-5;

// QMatrix4x4 multiplies each step on the right, so the result is translation * rotation * scale: a
// point is scaled first, then turned by the angle in degrees, then moved. The origin therefore
// always lands on the translation itself.
QMatrix4x4 transform(const QVector3D &translation, float angle, const QVector3D &axis,
                     const QVector3D &scale)
{
    QMatrix4x4 m;
    m.translate(translation);
    m.rotate(angle, axis);
    m.scale(scale);
    return m;
}

} // namespace

// Lets QTest carry a Pass through its data table as a QVariant. The macro specialises a Qt
// template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Pass)

class AbstractObjectTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these private slots. A slot ending in _data runs first and
    // fills the table; the slot of the same name without the ending then runs once for each row.
    void newNodeHasIdentityMatricesAndNoChildren();
    void rootWorldIsItsLocal();
    void worldIsParentWorldTimesLocal_data();
    void worldIsParentWorldTimesLocal();
    void identityLocalTakesParentWorldExactly();
    void childrenAreVisitedInAttachOrder_data();
    void childrenAreVisitedInAttachOrder();
    void childAppendedDuringAPassIsVisitedInThatPass();
    void setParentToSameParentMovesToTheEnd();
    void setParentMovesNodeToNewParentKeepingLocal();
    void setParentToNullDetaches_data();
    void setParentToNullDetaches();
    void addChildTwiceIsVisitedTwice_data();
    void addChildTwiceIsVisitedTwice();
    void removeChildRemovesOnlyTheFirstOccurrence();
    void removeChildOfAbsentNodeChangesNothing();
    void addAndRemoveChildLeaveTheChildsParentAlone();
};

void AbstractObjectTest::newNodeHasIdentityMatricesAndNoChildren()
{
    AbstractObject root(nullptr);
    AbstractObject child(&root);
    QVERIFY(root.parent() == nullptr);
    QVERIFY(child.parent() == &root);
    // Giving the parent to the constructor is enough to enter the child in the parent's list, with
    // no addChild() call. The other tests build their trees on this.
    QCOMPARE(root.children().size(), 1);
    QVERIFY(root.children().at(0) == &child);
    QVERIFY(child.children().isEmpty());
    QVERIFY(child.localMatrix().isIdentity());
    QVERIFY(child.worldMatrix().isIdentity());
}

// With no parent there is nothing to multiply by, so after the update the world matrix is the
// local one. The local matrix is written through the reference that localMatrix() returns.
void AbstractObjectTest::rootWorldIsItsLocal()
{
    AbstractObject root(nullptr);
    const QMatrix4x4 local = transform({1, 2, 3}, 30, {0, 1, 0}, {2, 2, 2});
    root.localMatrix() = local;
    root.updateWorldMatrix();
    COMPARE_MATRIX(root.worldMatrix(), local, matrixTolerance);
}

void AbstractObjectTest::worldIsParentWorldTimesLocal_data()
{
    QTest::addColumn<QMatrix4x4>("rootLocal");
    QTest::addColumn<QMatrix4x4>("childLocal");
    QTest::addColumn<QMatrix4x4>("grandchildLocal");

    // Pure moves simply add up: the grandchild ends at (1, 2, 3).
    QTest::newRow("translations") << transform({1, 0, 0}, 0, {0, 1, 0}, {1, 1, 1})
                                  << transform({0, 2, 0}, 0, {0, 1, 0}, {1, 1, 1})
                                  << transform({0, 0, 3}, 0, {0, 1, 0}, {1, 1, 1});
    // A rotation and a translation do not commute: a product taken the wrong
    // way round puts the node elsewhere.
    QTest::newRow("turn then move") << transform({0, 0, 0}, 90, {0, 1, 0}, {1, 1, 1})
                                    << transform({5, 0, 0}, 0, {0, 1, 0}, {1, 1, 1})
                                    << transform({0, 1, 0}, 45, {1, 0, 0}, {1, 1, 1});
    // A parent's scale stretches the child's offset too: (1, 1, 1) under the scale (2, 3, 4) and
    // the move (0, 1, 0) puts the child at (2, 4, 4).
    QTest::newRow("scaled parents") << transform({0, 1, 0}, 0, {0, 1, 0}, {2, 3, 4})
                                    << transform({1, 1, 1}, -30, {0, 0, 1}, {0.5f, 1, 1})
                                    << transform({0, 1, 0}, 10, {1, 1, 0}, {1, 2, 1});
    // The axis (0.3, 1, 0.2) is not of unit length; QMatrix4x4::rotate() normalises it.
    QTest::newRow("everything") << transform({-7, 0, 2}, 123, {0.3f, 1, 0.2f}, {1.5f, 1.5f, 1.5f})
                                << transform({0.25f, 4, -1}, -77, {1, 0, 0}, {1, 0.2f, 3})
                                << transform({3, -2, 1}, 200, {0, 0, 1}, {0.1f, 0.1f, 0.1f});
}

void AbstractObjectTest::worldIsParentWorldTimesLocal()
{
    QFETCH(QMatrix4x4, rootLocal);
    QFETCH(QMatrix4x4, childLocal);
    QFETCH(QMatrix4x4, grandchildLocal);

    AbstractObject root(nullptr);
    AbstractObject child(&root);
    AbstractObject grandchild(&child);
    root.localMatrix() = rootLocal;
    child.localMatrix() = childLocal;
    grandchild.localMatrix() = grandchildLocal;

    // One call at the root has to bring the whole chain up to date, parents before children, since
    // each world matrix is built from the one above it.
    root.updateWorldMatrix();
    COMPARE_MATRIX(root.worldMatrix(), rootLocal, matrixTolerance);
    // The order of the factors matters. In the row "turn then move" the root's 90 degrees about Y
    // take the child's (5, 0, 0) to (0, 0, -5); childLocal * rootLocal would leave it at (5, 0,
    // 0).
    COMPARE_MATRIX(child.worldMatrix(), rootLocal * childLocal, matrixTolerance);
    COMPARE_MATRIX(grandchild.worldMatrix(), rootLocal * childLocal * grandchildLocal, matrixTolerance);

    // The grandchild's origin, read from column 3, is where the chain of
    // transforms takes the point (0, 0, 0).
    const QVector3D origin = (rootLocal * childLocal * grandchildLocal).map(QVector3D(0, 0, 0));
    const QVector4D column = grandchild.worldMatrix().column(3);
    // The tolerance here is absolute, in units of the scene, unlike the relative one of the matrix
    // comparisons.
    QVERIFY2(qAbs(column.x() - origin.x()) < 1e-4f && qAbs(column.y() - origin.y()) < 1e-4f
                 && qAbs(column.z() - origin.z()) < 1e-4f,
             qPrintable(QStringLiteral("origin: expected %1, saw %2")
                            .arg(describe(origin), describe(column.toVector3D()))));

    // A change at the root reaches the grandchild at the next pass from the root.
    root.localMatrix().translate(0, 10, 0);
    root.updateWorldMatrix();
    // translate() multiplied on the right, so the move of 10 is in the root's own scaled and
    // turned axes: in "scaled parents" the root goes from y = 1 to y = 31. The expected product
    // reads the root's matrix again for that reason.
    COMPARE_MATRIX(grandchild.worldMatrix(), root.localMatrix() * childLocal * grandchildLocal, matrixTolerance);
}

void AbstractObjectTest::identityLocalTakesParentWorldExactly()
{
    AbstractObject root(nullptr);
    // The child's local matrix is never written, so it stays the identity, and its world matrix
    // must repeat the root's element by element.
    AbstractObject child(&root);
    root.localMatrix() = transform({0.1f, 0.2f, 0.3f}, 33, {1, 2, 3}, {1.1f, 0.9f, 1.3f});
    root.updateWorldMatrix();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            QCOMPARE(child.worldMatrix()(row, column), root.worldMatrix()(row, column));
}

void AbstractObjectTest::childrenAreVisitedInAttachOrder_data()
{
    addPassRows();
}

void AbstractObjectTest::childrenAreVisitedInAttachOrder()
{
    QFETCH(Pass, pass);
    QStringList log;
    // Construction order is attach order here, as each constructor appends the node to its
    // parent's children.
    RecordingObject root(nullptr, "root", log);
    RecordingObject first(&root, "first", log);
    RecordingObject firstChild(&first, "first.child", log);
    RecordingObject second(&root, "second", log);
    // A plain node records nothing but hands the pass on.
    AbstractObject plain(&root);
    RecordingObject underPlain(&plain, "plain.child", log);
    RecordingObject third(&root, "third", log);
    RecordingObject thirdChildA(&third, "third.a", log);
    RecordingObject thirdChildB(&third, "third.b", log);

    // Depth first, a node before its children and a whole subtree before the next sibling:
    // "first.child" precedes "second". "plain.child" shows up in its parent's position although
    // that parent leaves no name.
    const QStringList expected = {"root", "first", "first.child", "second", "plain.child",
                                  "third", "third.a", "third.b"};
    QCOMPARE(runPass(root, pass, log), expected);
}

void AbstractObjectTest::childAppendedDuringAPassIsVisitedInThatPass()
{
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject first(&root, "first", log);
    // Has no parent at first; it joins the tree only through the hook below.
    RecordingObject late(nullptr, "late", log);
    // The hook runs while root is going through its children, so that loop has to cope with a list
    // that grows under it. Clearing the hook keeps a later pass from appending the node again, and
    // it comes last because it destroys the running lambda with its captures.
    first.onAnimate = [&] { root.addChild(&late); first.onAnimate = nullptr; };

    QCOMPARE(runPass(root, Pass::Animate, log), QStringList({"root", "first", "late"}));
}

void AbstractObjectTest::setParentToSameParentMovesToTheEnd()
{
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject a(&root, "a", log);
    RecordingObject b(&root, "b", log);
    RecordingObject c(&root, "c", log);

    // Setting the parent a node already has is not a no-op: the node leaves its place and is
    // appended again, so a, b, c becomes b, c, a and the count stays 3.
    a.setParent(&root);
    QVERIFY(a.parent() == &root);
    QCOMPARE(root.children().size(), 3);
    QCOMPARE(runPass(root, Pass::Interact, log), QStringList({"root", "b", "c", "a"}));
}

// The local matrix stays as it is, so the node's world position changes with the parent. The
// node's offset (1, 0, 0) lies at (-4, 0, 0) under left; under right it is turned by 90 degrees
// about Z and moved by 5, to (5, 1, 0).
void AbstractObjectTest::setParentMovesNodeToNewParentKeepingLocal()
{
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject left(&root, "left", log);
    RecordingObject right(&root, "right", log);
    RecordingObject rightChild(&right, "right.child", log);
    RecordingObject node(&left, "node", log);
    left.localMatrix().translate(-5, 0, 0);
    right.localMatrix().translate(5, 0, 0);
    right.localMatrix().rotate(90, 0, 0, 1);
    node.localMatrix().translate(1, 0, 0);
    const QMatrix4x4 local = node.localMatrix();

    node.setParent(&right);
    QVERIFY(node.parent() == &right);
    COMPARE_MATRIX(node.localMatrix(), local, matrixTolerance);
    // The moved node comes after "right.child", because a new parent appends it behind the
    // children it already has.
    QCOMPARE(runPass(root, Pass::CollectLights, log),
             QStringList({"root", "left", "right", "right.child", "node"}));

    root.updateWorldMatrix();
    // The root's local matrix is the identity, so it drops out of the expected product.
    COMPARE_MATRIX(node.worldMatrix(), right.localMatrix() * local, matrixTolerance);
}

void AbstractObjectTest::setParentToNullDetaches_data()
{
    addPassRows();
}

void AbstractObjectTest::setParentToNullDetaches()
{
    QFETCH(Pass, pass);
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject a(&root, "a", log);
    RecordingObject b(&root, "b", log);
    RecordingObject bChild(&b, "b.child", log);
    RecordingObject c(&root, "c", log);

    // Only the link between root and b is cut. The child of b stays attached to it, which the
    // second traversal below confirms.
    b.setParent(nullptr);
    QVERIFY(b.parent() == nullptr);
    QCOMPARE(root.children().size(), 2);
    QCOMPARE(runPass(root, pass, log), QStringList({"root", "a", "c"}));
    // The detached node is a root of its own now, children included.
    QCOMPARE(runPass(b, pass, log), QStringList({"b", "b.child"}));
}

void AbstractObjectTest::addChildTwiceIsVisitedTwice_data()
{
    addPassRows();
}

void AbstractObjectTest::addChildTwiceIsVisitedTwice()
{
    QFETCH(Pass, pass);
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject a(&root, "a", log);
    RecordingObject b(&root, "b", log);
    // The constructor has already attached this node, and addChild() does not look for duplicates:
    // the list becomes a, b, a, and a pass reaches the node once per entry.
    root.addChild(&a);

    QCOMPARE(runPass(root, pass, log), QStringList({"root", "a", "b", "a"}));
}

void AbstractObjectTest::removeChildRemovesOnlyTheFirstOccurrence()
{
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject a(&root, "a", log);
    RecordingObject b(&root, "b", log);
    root.addChild(&a);
    // Attached after the second entry of a, so that the list is a, b, a, c and the order tells
    // which entry was removed: taking the later one would leave a, b, c instead of b, a, c.
    RecordingObject c(&root, "c", log);

    root.removeChild(&a);
    QCOMPARE(runPass(root, Pass::Draw, log), QStringList({"root", "b", "a", "c"}));
    root.removeChild(&a);
    QCOMPARE(runPass(root, Pass::Draw, log), QStringList({"root", "b", "c"}));
}

void AbstractObjectTest::removeChildOfAbsentNodeChangesNothing()
{
    QStringList log;
    RecordingObject root(nullptr, "root", log);
    RecordingObject a(&root, "a", log);
    RecordingObject b(&root, "b", log);
    RecordingObject stranger(nullptr, "stranger", log);

    // Neither a node that is not in the list nor a null pointer disturbs the children that are
    // there.
    root.removeChild(&stranger);
    root.removeChild(nullptr);
    QCOMPARE(root.children().size(), 2);
    QCOMPARE(runPass(root, Pass::Animate, log), QStringList({"root", "a", "b"}));
}

// addChild() and removeChild() edit only the list of the node they are called on, whereas
// setParent() changes both sides. After these calls the child is listed under second while
// parent() still answers first, so code using them cannot infer one link from the other.
void AbstractObjectTest::addAndRemoveChildLeaveTheChildsParentAlone()
{
    AbstractObject first(nullptr);
    AbstractObject second(nullptr);
    AbstractObject child(&first);

    second.addChild(&child);
    QVERIFY(child.parent() == &first);
    first.removeChild(&child);
    QVERIFY(child.parent() == &first);
    QCOMPARE(first.children().size(), 0);
    QCOMPARE(second.children().size(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AbstractObjectTest)
#include "AbstractObjectTest.moc"
