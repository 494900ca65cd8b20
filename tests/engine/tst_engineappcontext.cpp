/*
 * Drives one request through a context's router and back. Installing the hooks makes the router
 * available, a link posts the request, and the reply is polled from the context, then matched by
 * id to its pending entry.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "cappcontext.h"
#include "clogicmdl.h"
#include "cuimodulelink.h"
#include "engineappcontext.h"

class TstEngineAppContext : public QObject {
  Q_OBJECT
 private slots:
  void contextBuildsRunsAndReleasesTheRouter() {
    QTemporaryDir tree;
    QVERIFY(QDir().mkpath(tree.path() + "/bin"));
    CAppContext context(tree.path() + "/bin");
    QVERIFY(!context.logicModule());  // nothing until the engine is installed
    InstallEngineRouterHooks(&context);
    CLogicMdl *router = context.logicModule();
    QVERIFY(router);
    // A second call has to hand back the same router, not build another.
    QCOMPARE(context.logicModule(), router);
    QVERIFY(router->isRunning());

    auto link = MakeAppContextLink(&context);
    QVERIFY(link);
    ModuleMessage request;
    ClearModuleMessage(&request);
    request.code = 402;
    request.kind = MESSAGE_REQUEST;
    link->PostModuleMessage(&request);

    // The playback module answers through the router into the inbox; the
    // reply carries the id the pending map gave the request.
    ModuleMessage reply;
    ClearModuleMessage(&reply);
    int taken = -1;
    // Zero means a record was taken; otherwise up to 500 waits of 10 ms, about five seconds, keep
    // events running.
    for (int wait = 0; wait < 500 && taken != 0; ++wait) {
      taken = context.takeFirstRecord(&reply);
      if (taken != 0) QTest::qWait(10);
    }
    QCOMPARE(taken, 0);
    QCOMPARE(reply.kind, int(MESSAGE_REPLY));
    QCOMPARE(reply.code, 402);
    QCOMPARE(reply.result, -1);
    ModuleMessage pending;
    QCOMPARE(context.takePendingRequest(reply.id, &pending), 0);
    QCOMPARE(pending.code, 402);

    // The link goes first, while the router it posts through still exists.
    link.reset();
    context.releaseLogicModule();
  }
};

QTEST_GUILESS_MAIN(TstEngineAppContext)
#include "tst_engineappcontext.moc"
