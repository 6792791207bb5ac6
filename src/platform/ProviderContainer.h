/*
 * Keeps one lazily made instance per registered type. registerType stores a factory under the
 * type's typeid; read() runs that factory on the first look-up and keeps the result, so later
 * reads return the same object. Entries sit in a vector in registration order and are searched
 * linearly. A type must be registered before it is read, and only once; either mistake throws
 * std::logic_error.
 */
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <vector>

namespace ekyc {

// Type-indexed registry of the state holders: each registered type is created on its
// first look-up and kept for the life of the container.
class ProviderContainer {
public:
    template <class T>
    void registerType(std::function<std::unique_ptr<T>()> make = [] { return std::make_unique<T>(); }) {
        if (find(typeid(T))) throw std::logic_error("type registered twice");
        entries_.push_back(Entry{typeid(T), [make] {
                                     std::unique_ptr<T> made = make();
                                     // The unique_ptr converts into a shared_ptr<void> that keeps
                                     // T's deleter, so the object is destroyed as a T when the
                                     // entry goes.
                                     return std::shared_ptr<void>(std::move(made));
                                 },
                                 nullptr});
    }

    template <class T>
    T& read() {
        Entry* entry = find(typeid(T));
        if (!entry) throw std::logic_error(std::string("no provider registered for ") + typeid(T).name());
        // The factory runs only on this first read; isCreated reports false until then.
        if (!entry->instance) entry->instance = entry->make();
        return *static_cast<T*>(entry->instance.get());
    }

    template <class T>
    bool isCreated() const {
        const Entry* entry = find(typeid(T));
        return entry && entry->instance;
    }

    std::vector<std::type_index> registrationOrder() const {
        std::vector<std::type_index> order;
        for (const auto& e : entries_) order.push_back(e.type);
        return order;
    }

private:
    struct Entry {
        std::type_index type;
        std::function<std::shared_ptr<void>()> make;
        std::shared_ptr<void> instance;
    };
    Entry* find(std::type_index type) {
        for (auto& e : entries_)
            if (e.type == type) return &e;
        return nullptr;
    }
    const Entry* find(std::type_index type) const { return const_cast<ProviderContainer*>(this)->find(type); }

    std::vector<Entry> entries_;
};

}  // namespace ekyc
