#include "machines/Car.h"
#include "support/Compare.h"
#include "support/WorldPlacement.h"

#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

// This program's operator new and delete go straight to malloc and free, and
// delete notes the addresses that it frees on the test's thread while told
// to, so that a test sees which objects a destructor deletes, and how often.
// (A sanitizer's allocator then sees every allocation as malloc's.)
namespace {

thread_local bool notingFrees = false;
constexpr int maxFrees = 1 << 16;
const void *freedAddresses[maxFrees];
int freeCount = 0;

void noteFree(void *address)
{
    if (notingFrees && address && freeCount < maxFrees)
        freedAddresses[freeCount++] = address;
}

void *allocate(std::size_t size)
{
    return std::malloc(size ? size : 1);
}

// How often the address was freed while the frees were noted.
int timesFreed(const void *address)
{
    return int(std::count(freedAddresses, freedAddresses + freeCount, address));
}

} // namespace

void *operator new(std::size_t size)
{
    if (void *memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return ::operator new(size);
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}
void operator delete(void *memory) noexcept
{
    noteFree(memory);
    std::free(memory);
}
void operator delete[](void *memory) noexcept
{
    noteFree(memory);
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    noteFree(memory);
    std::free(memory);
}
void operator delete[](void *memory, std::size_t) noexcept
{
    noteFree(memory);
    std::free(memory);
}
void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    noteFree(memory);
    std::free(memory);
}
void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    noteFree(memory);
    std::free(memory);
}

class CarTest : public QObject
{
    Q_OBJECT

private slots:

    void positionIsTheRoofCentre_data();
    void positionIsTheRoofCentre();
    void positionReadsTheLastUpdatePass();
    void partsFillTheirBoxes_data();
    void partsFillTheirBoxes();
    void wheelMountsSitAtTheAxleEnds_data();
    void wheelMountsSitAtTheAxleEnds();
    void childrenComeInBuildOrder();
    void partsAreGreyBoxesAndWheels();
    void destructionTouchesNoOtherNode();
};

void CarTest::positionIsTheRoofCentre_data()
{
    QTest::addColumn<QMatrix4x4>("placement");
    QTest::addColumn<QVector3D>("expected");

    QTest::newRow("identity") << QMatrix4x4() << QVector3D(0, 1.5f, 0);

    QMatrix4x4 parked;
    parked.translate(-7, 0, 0);
    QTest::newRow("parked in the yard") << parked << QVector3D(-7, 1.5f, 0);

    // The roof centre lies on the car's z = 0 plane, so squeezing the car
    // along its length leaves it where it is.
    QMatrix4x4 squeezed;
    squeezed.scale(1, 1, 1.0f - 3.0f / 3.5f);
    QTest::newRow("squeezed along z") << squeezed << QVector3D(0, 1.5f, 0);

    // Hanging upside down under a hook: the roof centre comes to the hook.
    QMatrix4x4 onHook;
    onHook.translate(0, 1.7f, 0);
    onHook.rotate(180, 0, 0, 1);
    QTest::newRow("picked up") << onHook << QVector3D(0, 0.2f, 0);

    QMatrix4x4 turned;
    turned.translate(2, 0, 3);
    turned.rotate(90, 1, 0, 0);
    QTest::newRow("tipped over onto its front") << turned << QVector3D(2, 0, 4.5f);
}

void CarTest::positionIsTheRoofCentre()
{
    QFETCH(QMatrix4x4, placement);
    QFETCH(QVector3D, expected);

    AbstractObject root(nullptr);
    Car car(&root);
    car.localMatrix() = placement;
    root.updateWorldMatrix();

    COMPARE_VECTOR(car.position(), expected);
}

void CarTest::positionReadsTheLastUpdatePass()
{
    AbstractObject root(nullptr);
    Car car(&root);
    root.updateWorldMatrix();

    car.localMatrix().translate(-7, 0, 0);
    COMPARE_VECTOR(car.position(), QVector3D(0, 1.5f, 0));

    root.updateWorldMatrix();
    COMPARE_VECTOR(car.position(), QVector3D(-7, 1.5f, 0));
}

void CarTest::partsFillTheirBoxes_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QVector3D>("low");
    QTest::addColumn<QVector3D>("high");

    QTest::newRow("body") << "bodyBox" << QVector3D(-1, 0.3f, -2) << QVector3D(1, 0.9f, 2);
    QTest::newRow("cabin") << "cabinBox" << QVector3D(-0.8f, 0.9f, -1) << QVector3D(0.8f, 1.5f, 1);
    // The wheels stand on the ground (y = 0) outside the body (|x| = 1).
    QTest::newRow("wheel 0") << "wheel0" << QVector3D(1, 0, 0.7f) << QVector3D(1.2f, 0.6f, 1.3f);
    QTest::newRow("wheel 1") << "wheel1" << QVector3D(-1.2f, 0, 0.7f) << QVector3D(-1, 0.6f, 1.3f);
    QTest::newRow("wheel 2") << "wheel2" << QVector3D(1, 0, -1.3f) << QVector3D(1.2f, 0.6f, -0.7f);
    QTest::newRow("wheel 3") << "wheel3" << QVector3D(-1.2f, 0, -1.3f) << QVector3D(-1, 0.6f, -0.7f);
}

void CarTest::partsFillTheirBoxes()
{
    QFETCH(QString, part);
    QFETCH(QVector3D, low);
    QFETCH(QVector3D, high);

    AbstractObject root(nullptr);
    Car car(&root);
    root.updateWorldMatrix();

    QHash<QString, const AbstractObject *> parts = {{"bodyBox", &car.bodyBox()}, {"cabinBox", &car.cabinBox()}};
    for (int i = 0; i < Car::wheelCount; ++i)
        parts.insert(QStringLiteral("wheel%1").arg(i), &car.wheel(i));

    const Box box = worldBox(*parts.value(part));
    COMPARE_VECTOR(box.low, low);
    COMPARE_VECTOR(box.high, high);
}

void CarTest::wheelMountsSitAtTheAxleEnds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector3D>("expectedOrigin");
    QTest::addColumn<QVector3D>("expectedAxle");

    QTest::newRow("0") << 0 << QVector3D(1, 0.3f, 1) << QVector3D(1, 0, 0);
    QTest::newRow("1") << 1 << QVector3D(-1, 0.3f, 1) << QVector3D(-1, 0, 0);
    QTest::newRow("2") << 2 << QVector3D(1, 0.3f, -1) << QVector3D(1, 0, 0);
    QTest::newRow("3") << 3 << QVector3D(-1, 0.3f, -1) << QVector3D(-1, 0, 0);
}

void CarTest::wheelMountsSitAtTheAxleEnds()
{
    QFETCH(int, index);
    QFETCH(QVector3D, expectedOrigin);
    QFETCH(QVector3D, expectedAxle);

    AbstractObject root(nullptr);
    Car car(&root);
    root.updateWorldMatrix();

    const AbstractObject &mount = car.wheelMount(index);
    COMPARE_VECTOR(origin(mount), expectedOrigin);
    // The wheel's axle is the mount's y axis, pointing away from the body.
    COMPARE_VECTOR(axis(mount, 1), expectedAxle);
}

void CarTest::childrenComeInBuildOrder()
{
    AbstractObject root(nullptr);
    Car car(&root);

    QCOMPARE(root.children(), QVector<AbstractObject *>({&car}));
    QCOMPARE(car.children().size(), 1);
    const AbstractObject *body = car.children().at(0);
    QCOMPARE(body, &car.body());

    QVector<const AbstractObject *> expected = {&car.cabin(), &car.bodyBox()};
    for (int i = 0; i < Car::wheelCount; ++i)
        expected.append(&car.wheelMount(i));
    QCOMPARE(QVector<const AbstractObject *>(body->children().cbegin(), body->children().cend()), expected);

    QCOMPARE(car.cabin().children().size(), 1);
    QCOMPARE(car.cabin().children().at(0), &car.cabinBox());
    for (int i = 0; i < Car::wheelCount; ++i) {
        QCOMPARE(car.wheelMount(i).children().size(), 1);
        QCOMPARE(car.wheelMount(i).children().at(0), &car.wheel(i));
        QVERIFY(car.wheel(i).children().isEmpty());
    }
}

void CarTest::partsAreGreyBoxesAndWheels()
{
    AbstractObject root(nullptr);
    Car car(&root);

    int boxes = 0;
    int wheels = 0;
    QVector<const AbstractObject *> pending = {&car};
    while (!pending.isEmpty()) {
        const AbstractObject *node = pending.takeLast();
        for (const AbstractObject *child : node->children())
            pending.append(child);
        const auto *mesh = dynamic_cast<const Mesh *>(node);
        if (!mesh)
            continue;
        QCOMPARE(mesh->color(), QColor(127, 127, 127, 255));
        if (dynamic_cast<const Cube *>(mesh))
            ++boxes;
        else if (dynamic_cast<const Cylinder *>(mesh))
            ++wheels;
        else
            QFAIL("the car holds a mesh that is neither a box nor a wheel");
    }
    QCOMPARE(boxes, 2);
    QCOMPARE(wheels, 4);
}

// The car is torn down with its world, wherever its parts hang by then, and
// deletes each of its eight heap nodes (four mounts, four wheels) exactly
// once.
void CarTest::destructionTouchesNoOtherNode()
{
    AbstractObject root(nullptr);
    AbstractObject load(nullptr);
    QVector<const void *> heapNodes;
    {
        auto car = std::make_unique<Car>(&root);
        for (int i = 0; i < Car::wheelCount; ++i)
            heapNodes << &car->wheelMount(i) << &car->wheel(i);
        AbstractObject *body = car->children().at(0);
        AbstractObject *mount = body->children().last();
        AbstractObject *wheel = mount->children().at(0);

        // A foreign node hangs from the car, a wheel has moved to the root
        // and a mount has left the body's list.
        load.setParent(body->children().at(0));
        wheel->setParent(&root);
        body->removeChild(mount);
        load.localMatrix().translate(1, 2, 3);

        freeCount = 0;
        notingFrees = true;
        car.reset();
        notingFrees = false;
    }
    QCOMPARE(heapNodes.size(), 8);
    for (int i = 0; i < heapNodes.size(); ++i)
        QVERIFY2(timesFreed(heapNodes.at(i)) == 1,
                 qPrintable(QStringLiteral("heap node %1 (%2 %3) freed %4 times")
                                .arg(i)
                                .arg(i % 2 ? "wheel" : "mount")
                                .arg(i / 2)
                                .arg(timesFreed(heapNodes.at(i)))));
    // The foreign node is intact, and still lists nothing of the car.
    QVERIFY(load.children().isEmpty());
    QCOMPARE(load.localMatrix().column(3).toVector3D(), QVector3D(1, 2, 3));
    // The root's list and the load's parent now point at freed nodes; like
    // the world, both are torn down without following them.
}

QTEST_GUILESS_MAIN(CarTest)
#include "CarTest.moc"
