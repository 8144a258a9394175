// SmallList: a list that keeps its one element in place, for lists that nearly always hold one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace content {

/// A list, as a vector is, that holds a single element in its own storage and more on the heap.
/// An object of content nearly always carries one component: kept in place, it costs no
/// allocation, and its storage is shared with the heap pointer that a longer list needs, so the
/// list is the element and 8 bytes. Elements are contiguous; growing moves them, which must not
/// throw.
template <class T>
class SmallList {
    static_assert(std::is_nothrow_move_constructible_v<T>, "a SmallList moves its elements as it grows");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    SmallList() noexcept {} // NOLINT(modernize-use-equals-default): the union's member is chosen here
    SmallList(std::initializer_list<T> items) {
        reserve(items.size());
        for (const T& item : items) push_back(item);
    }
    SmallList(const SmallList& other) {
        reserve(other.size());
        for (const T& item : other) push_back(item);
    }
    SmallList(SmallList&& other) noexcept { take(other); }
    SmallList& operator=(const SmallList& other) {
        if (this != &other) *this = SmallList(other);
        return *this;
    }
    SmallList& operator=(SmallList&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    SmallList& operator=(std::initializer_list<T> items) { return *this = SmallList(items); }
    ~SmallList() { release(); }

    [[nodiscard]] T* data() noexcept {
        if (!inline_()) return many_;
        T* in_place = reinterpret_cast<T*>(one_);
        return size_ == 0 ? in_place : std::launder(in_place);
    }
    [[nodiscard]] const T* data() const noexcept {
        if (!inline_()) return many_;
        const T* in_place = reinterpret_cast<const T*>(one_);
        return size_ == 0 ? in_place : std::launder(in_place);
    }
    [[nodiscard]] iterator begin() noexcept { return data(); }
    [[nodiscard]] iterator end() noexcept { return data() + size_; }
    [[nodiscard]] const_iterator begin() const noexcept { return data(); }
    [[nodiscard]] const_iterator end() const noexcept { return data() + size_; }

    [[nodiscard]] size_type size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] size_type capacity() const noexcept { return capacity_; }

    [[nodiscard]] T& operator[](size_type i) noexcept { return data()[i]; }
    [[nodiscard]] const T& operator[](size_type i) const noexcept { return data()[i]; }
    [[nodiscard]] T& at(size_type i) { return i < size_ ? data()[i] : out_of_range(); }
    [[nodiscard]] const T& at(size_type i) const { return i < size_ ? data()[i] : out_of_range(); }
    [[nodiscard]] T& front() noexcept { return data()[0]; }
    [[nodiscard]] const T& front() const noexcept { return data()[0]; }
    [[nodiscard]] T& back() noexcept { return data()[size_ - 1]; }
    [[nodiscard]] const T& back() const noexcept { return data()[size_ - 1]; }

    template <class... Args>
    T& emplace_back(Args&&... args) {
        if (size_ < capacity_) return *::new (static_cast<void*>(data() + size_++)) T(std::forward<Args>(args)...);
        T item(std::forward<Args>(args)...); // made first: the arguments may be elements of this list
        reserve(std::size_t{capacity_} * 2);
        return *::new (static_cast<void*>(data() + size_++)) T(std::move(item));
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }

    /// Room for `count` elements without a further allocation.
    void reserve(size_type count) {
        if (count <= capacity_) return;
        if (count > UINT32_MAX) throw std::length_error("SmallList: too many elements");
        T* grown = std::allocator<T>().allocate(count);
        std::uninitialized_move(begin(), end(), grown);
        std::destroy(begin(), end());
        if (!inline_()) std::allocator<T>().deallocate(many_, capacity_);
        many_ = grown;
        capacity_ = static_cast<std::uint32_t>(count);
    }
    /// Destroys the elements and keeps the room they had.
    void clear() noexcept {
        std::destroy(begin(), end());
        size_ = 0;
    }

    friend bool operator==(const SmallList& a, const SmallList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    [[nodiscard]] bool inline_() const noexcept { return capacity_ == 1; }
    [[noreturn]] static T& out_of_range() { throw std::out_of_range("SmallList: no element at that index"); }

    void release() noexcept {
        clear();
        if (!inline_()) std::allocator<T>().deallocate(many_, capacity_);
        capacity_ = 1;
    }
    /// Takes the elements of `other`, which is left empty, and this empty before.
    void take(SmallList& other) noexcept {
        if (other.inline_()) {
            if (other.size_ == 1) {
                ::new (static_cast<void*>(one_)) T(std::move(other.front()));
                other.clear();
                size_ = 1;
            }
            return;
        }
        many_ = other.many_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = 0;
        other.capacity_ = 1;
    }

    union {
        alignas(T) unsigned char one_[sizeof(T)]; ///< the element, while the capacity is 1
        T* many_;                                 ///< the elements, once there were more
    };
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 1;
};

} // namespace content
