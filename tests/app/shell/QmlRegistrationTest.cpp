/*
 * Checks which module name, version and element name a QML document must use to get each
 * registered type. The types are registered once, then every data row goes through create(), which
 * compiles and instantiates it against one shared engine. One test compares the C++ class name of
 * the object made. The other wants both no object and an error text, so a document that fails
 * silently does not pass. Nothing here needs a window, hence the application without a GUI.
 */
#include "QmlRegistration.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

// QML documents against the five registered modules.
class QmlRegistrationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void documentImportingModule_createsItsClass_data();
    void documentImportingModule_createsItsClass();
    void documentWithWrongModuleOrVersion_fails_data();
    void documentWithWrongModuleOrVersion_fails();

private:
    std::unique_ptr<QObject> create(const QByteArray& document, QString* errors);

    QQmlEngine m_engine;
};

void QmlRegistrationTest::initTestCase()
{
    // The type registry belongs to the process, not to m_engine, so one call ahead of the first
    // import serves the rows of both tests.
    registerQmlTypes();
}

// Returns null with the compile errors in *errors when the document is refused; otherwise the
// caller owns the new object.
std::unique_ptr<QObject> QmlRegistrationTest::create(const QByteArray& document, QString* errors)
{
    QQmlComponent component(&m_engine);
    // The document comes from memory; the URL only names it in error texts and serves as base for
    // relative paths.
    component.setData(document, QUrl(QStringLiteral("file:///registration.qml")));
    *errors = component.errorString();
    if (component.isError())
        return nullptr;
    return std::unique_ptr<QObject>(component.create());
}

void QmlRegistrationTest::documentImportingModule_createsItsClass_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("hostControl") << QByteArray("import hostControl 1.0\nHostControl {}")
                                 << QByteArray("HostControl");
    // Element and class names may differ in case: SequenceControl in QML makes an object whose
    // metaobject says sequenceControl.
    QTest::newRow("sequenceControl") << QByteArray("import sequenceControl 1.0\nSequenceControl {}")
                                     << QByteArray("sequenceControl");
    QTest::newRow("SequenceRunModel")
        << QByteArray("import SequenceRunModel 1.0\nSequenceRunModel {}")
        << QByteArray("SequenceRunModel");
    QTest::newRow("LoggerMode") << QByteArray("import LoggerMode 1.0\nLoggerMode {}")
                                << QByteArray("LoggerMode");
    QTest::newRow("SequenceThread") << QByteArray("import SequenceThread 1.0\nSequenceThread {}")
                                    << QByteArray("sequenceThread");
}

void QmlRegistrationTest::documentImportingModule_createsItsClass()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, className);
    QString errors;
    const std::unique_ptr<QObject> object = create(document, &errors);
    QVERIFY2(object, qPrintable(errors));
    QCOMPARE(QByteArray(object->metaObject()->className()), className);
}

void QmlRegistrationTest::documentWithWrongModuleOrVersion_fails_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("HostControl with capital module")
        << QByteArray("import HostControl 1.0\nHostControl {}");
    QTest::newRow("SequenceControl with capital module")
        << QByteArray("import SequenceControl 1.0\nSequenceControl {}");
    QTest::newRow("element named like its class")
        << QByteArray("import SequenceThread 1.0\nsequenceThread {}");
    QTest::newRow("hostControl 2.0") << QByteArray("import hostControl 2.0\nHostControl {}");
    QTest::newRow("sequenceControl 2.0")
        << QByteArray("import sequenceControl 2.0\nSequenceControl {}");
    QTest::newRow("SequenceRunModel 2.0")
        << QByteArray("import SequenceRunModel 2.0\nSequenceRunModel {}");
    QTest::newRow("LoggerMode 2.0") << QByteArray("import LoggerMode 2.0\nLoggerMode {}");
    QTest::newRow("SequenceThread 2.0")
        << QByteArray("import SequenceThread 2.0\nSequenceThread {}");
    // A minor version above 1.0 must be refused too, not only another major one.
    QTest::newRow("hostControl 1.1") << QByteArray("import hostControl 1.1\nHostControl {}");
}

void QmlRegistrationTest::documentWithWrongModuleOrVersion_fails()
{
    QFETCH(QByteArray, document);
    QString errors;
    QVERIFY(!create(document, &errors));
    QVERIFY(!errors.isEmpty());
}

QTEST_GUILESS_MAIN(QmlRegistrationTest)
#include "QmlRegistrationTest.moc"
