/*
 * Checks start-up behaviour: which argument lists turn on self-test mode, the application's
 * identity, and whether the icon, language catalogue and script bundle are built into the
 * resources. It also checks that the shared script engine evaluated its bundle and exposes the
 * tokenizer bridge.
 */
#include "TestSupport.h"

#include "app/Services.h"
#include "app/StartUp.h"
#include "syntax/ScriptTokenizer.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>

class StartUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selfTestSwitch_data();
    void selfTestSwitch();
    void identity();
    void resourcesAreCompiledIn();
    void engineHasGlobalThisAndBridge();
};

void StartUpTest::selfTestSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("selfTest");

    // Only an argument exactly equal to --self-test counts, in any position, including the first
    // entry that usually holds the program name; longer, valued, differently cased, single-dash
    // and embedded forms are rejected.
    QTest::newRow("alone") << QStringList{"tarnwick", "--self-test"} << true;
    QTest::newRow("after files") << QStringList{"tarnwick", "a.txt", "b.txt", "--self-test"} << true;
    QTest::newRow("before files") << QStringList{"tarnwick", "--self-test", "a.txt"} << true;
    QTest::newRow("as program name") << QStringList{"--self-test"} << true;
    QTest::newRow("longer") << QStringList{"tarnwick", "--self-tests"} << false;
    QTest::newRow("with value") << QStringList{"tarnwick", "--self-test=1"} << false;
    QTest::newRow("other case") << QStringList{"tarnwick", "--Self-Test"} << false;
    QTest::newRow("single dash") << QStringList{"tarnwick", "-self-test"} << false;
    QTest::newRow("inside a path") << QStringList{"tarnwick", "/tmp/--self-test/x"} << false;
    QTest::newRow("none") << QStringList{"tarnwick"} << false;
}

void StartUpTest::selfTestSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, selfTest);
    QCOMPARE(hasSelfTestSwitch(arguments), selfTest);
}

void StartUpTest::identity()
{
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Tarnwick"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tarnwick"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.1"));
}

void StartUpTest::resourcesAreCompiledIn()
{
    QImage icon(QStringLiteral(":/resources/tarnwick.png"));
    QCOMPARE(icon.size(), QSize(1254, 1254));
    // The top-left pixel must be fully transparent, so the alpha channel is really used.
    QVERIFY(icon.hasAlphaChannel());
    QCOMPARE(icon.pixelColor(0, 0).alpha(), 0);

    QFile catalogue(QStringLiteral(":/resources/Languages.json"));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    QVERIFY(QJsonDocument::fromJson(catalogue.readAll()).isArray());

    QFile bundle(QStringLiteral(":/resources/Prism.bundle.js"));
    QVERIFY(bundle.open(QIODevice::ReadOnly));
    // Only a size floor; engineHasGlobalThisAndBridge checks that the bundle actually ran.
    QVERIFY(bundle.size() > 100000);
}

void StartUpTest::engineHasGlobalThisAndBridge()
{
    QVERIFY(scriptTokenizer());
    QCOMPARE(scriptTokenizer()->evaluationError(), QString());
    // A plain non-strict function call gets the global object as this, so the first element checks
    // that globalThis is that object; Prism must come from the bundle and aeTokens from the
    // bridge.
    const QVariantList found = evaluateInScriptEngine(QStringLiteral(
        "[globalThis === (function () { return this; })(), typeof Prism, typeof aeTokens]")).toList();
    QCOMPARE(found, (QVariantList{true, QStringLiteral("object"), QStringLiteral("function")}));
}

TARNWICK_TEST_MAIN(StartUpTest)
#include "tst_startup.moc"
