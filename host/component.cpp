// The memory of components: a pool per thread, by size, that the next screen's components reuse.
#include "host/component.hpp"

#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace host {
namespace {

// Free component memory by size class (16 bytes a class): a freed block holds the next one.
// The sanitizers' builds leave it out, so that a component used after its destruction is
// still found there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pool_components = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pool_components = false;
#else
constexpr bool pool_components = true;
#endif
#else
constexpr bool pool_components = true;
#endif

class ComponentPool {
public:
    static constexpr std::size_t granule = 16;
    static constexpr std::size_t largest = 512;

    ComponentPool() = default;
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;
    ~ComponentPool() {
        for (Block*& head : free_) {
            while (head != nullptr) ::operator delete(std::exchange(head, head->next));
        }
    }

    [[nodiscard]] static bool pooled(std::size_t size) noexcept { return pool_components && size <= largest; }

    void* take(std::size_t size) {
        Block*& head = free_[class_of(size)];
        if (head == nullptr) return ::operator new(rounded(size));
        return std::exchange(head, head->next);
    }

    void give(void* memory, std::size_t size) noexcept {
        Block*& head = free_[class_of(size)];
        head = ::new (memory) Block{head};
    }

private:
    struct Block {
        Block* next;
    };
    static std::size_t class_of(std::size_t size) noexcept { return (size + granule - 1) / granule; }
    static std::size_t rounded(std::size_t size) noexcept { return class_of(size) * granule; }

    std::array<Block*, largest / granule + 1> free_{};
};

ComponentPool& component_pool() {
    thread_local ComponentPool pool;
    return pool;
}

} // namespace

void* Component::operator new(std::size_t size) {
    return ComponentPool::pooled(size) ? component_pool().take(size) : ::operator new(size);
}

void Component::operator delete(void* memory, std::size_t size) noexcept {
    if (memory == nullptr) return;
    if (ComponentPool::pooled(size)) {
        component_pool().give(memory, size);
    } else {
        ::operator delete(memory);
    }
}

} // namespace host
