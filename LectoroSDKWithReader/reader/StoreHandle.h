#pragma once

// The reader's store as its features reach it. A reader asks the companion framework for its
// store as it opens, but needs it only once the book is read: opening one (SQLite's set-up,
// its log, the check of its last close) is about 2 ms of a process's first open, which a
// worker does while this thread reads the book. The first use waits for the worker, or opens
// the store itself if the worker has not begun; every copy of a handle shares that one
// answer. A handle made from a store (the tests') is that store at once.

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace lectoro {

class YSDBManager;

class StoreHandle {
public:
    using Opener = std::function<std::shared_ptr<YSDBManager>()>;

    StoreHandle() = default;
    StoreHandle(std::nullptr_t) { }
    StoreHandle(std::shared_ptr<YSDBManager> store)
        : m_answer(std::make_shared<Answer>())
    {
        m_answer->store = std::move(store);
    }
    template <class Store>
        requires std::convertible_to<std::shared_ptr<Store>, std::shared_ptr<YSDBManager>>
    StoreHandle(std::shared_ptr<Store> store)
        : StoreHandle(std::shared_ptr<YSDBManager>(std::move(store)))
    {
    }

    // A handle whose store is `open`'s answer, asked for once, by the first to need it.
    static StoreHandle whenFirstUsed(Opener open)
    {
        StoreHandle handle;
        handle.m_answer = std::make_shared<Answer>();
        handle.m_answer->open = std::move(open);
        return handle;
    }

    // Asks for the store now; for a worker to call ahead of the first use.
    void open() const { (void)store(); }

    const std::shared_ptr<YSDBManager>& store() const
    {
        static const std::shared_ptr<YSDBManager> none;
        if (!m_answer)
            return none;
        std::call_once(m_answer->asked, [answer = m_answer.get()] {
            if (answer->open)
                answer->store = std::exchange(answer->open, {})();
        });
        return m_answer->store;
    }

    YSDBManager* get() const { return store().get(); }
    YSDBManager* operator->() const { return get(); }
    YSDBManager& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator std::shared_ptr<YSDBManager>() const { return store(); }

    void reset() { m_answer.reset(); }

private:
    struct Answer {
        std::once_flag asked;
        Opener open;
        std::shared_ptr<YSDBManager> store;
    };
    std::shared_ptr<Answer> m_answer;
};

} // namespace lectoro
