#include "core/huge_page_heap.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

struct Mapping
{
    quintptr begin = 0;
    quintptr end = 0;
    QByteArray name;
    QByteArray flags;
};

QList<Mapping> mappings()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QList<Mapping> all;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.startsWith("VmFlags:") && !all.isEmpty()) {
            all.last().flags = line.mid(8).simplified();
            continue;
        }
        // A mapping's first line: "begin-end perms offset dev inode [name]".
        const QList<QByteArray> words = line.simplified().split(' ');
        const qsizetype dash = words.value(0).indexOf('-');
        if (words.size() < 5 || dash < 0 || words.at(0).contains(':'))
            continue;
        bool beginOk = false;
        bool endOk = false;
        Mapping mapping{words.at(0).left(dash).toULongLong(&beginOk, 16), words.at(0).mid(dash + 1).toULongLong(&endOk, 16),
                        words.size() > 5 ? words.at(5) : QByteArray(), {}};
        if (beginOk && endOk)
            all.append(mapping);
    }
    return all;
}

// Where a new thread's first allocation lands.
quintptr allocationOfNewThread()
{
    quintptr address = 0;
    std::thread([&address] {
        void *block = std::malloc(64 << 10);
        address = reinterpret_cast<quintptr>(block);
        std::free(block);
    }).join();
    return address;
}

bool inHeap(quintptr address)
{
    for (const Mapping &mapping : mappings()) {
        if (mapping.name == "[heap]" && address >= mapping.begin && address < mapping.end)
            return true;
    }
    return false;
}

} // namespace

class TestHugePageHeap : public QObject
{
    Q_OBJECT
private slots:
    // The reserve must survive the allocations after it (a trim would hand it back), carry the
    // kernel's huge-page advice, and hold the buffers of a few megabytes start-up reads.
    void reserveStaysAdvisedAndHoldsLargeBuffers()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer brings its own allocator");
#endif
        if (qEnvironmentVariable("GLIBC_TUNABLES").contains(u"glibc.malloc"))
            QSKIP("glibc's allocator is tuned from outside");
        QVERIFY(tarvexa::reserveHugePageHeap());
        for (int round = 0; round < 3; ++round) {
            // Volatile: an allocation that is only freed may be dropped by the compiler.
            void *volatile block = std::malloc(8 << 20);
            std::free(block);
        }
        std::unique_ptr<char, decltype(&std::free)> reply(static_cast<char *>(std::malloc(4 << 20)), &std::free);
        const auto address = reinterpret_cast<quintptr>(reply.get());
        const auto heapEnd = reinterpret_cast<quintptr>(sbrk(0));

        bool advised = false;
        for (const Mapping &mapping : mappings()) {
            if (mapping.name == "[heap]" && mapping.flags.split(' ').contains("hg"))
                advised = advised || (mapping.end - mapping.begin >= quintptr(64) << 20);
        }
        QVERIFY2(advised, "no large heap mapping carries the huge-page advice");
        QVERIFY2(address < heapEnd && heapEnd - address >= quintptr(4) << 20,
                 "a 4 MiB buffer was mapped on its own rather than taken from the heap");

        // Threads started now allocate in the reserve too, until the web engine's may not.
        QVERIFY2(inHeap(allocationOfNewThread()), "a new thread allocated outside the reserve");
        tarvexa::allowThreadArenas();
        QVERIFY2(!inHeap(allocationOfNewThread()), "a thread started after allowThreadArenas() shares the heap");
    }
};

QTEST_GUILESS_MAIN(TestHugePageHeap)
#include "test_huge_page_heap.moc"
