#pragma once
// A shared, read-only reference to a loaded asset. Copies share the asset; the asset
// lives while any reference (or the Resources cache) holds it.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/content/Asset.h"

namespace engine {

template <class T>
class AssetRef {
public:
    using element_type = T;

    AssetRef() = default;
    AssetRef(std::nullptr_t) {}  // NOLINT: implicit like a pointer
    explicit AssetRef(std::shared_ptr<const T> asset) : m_Asset(std::move(asset)) {}
    template <class U>
    requires std::is_base_of_v<T, U> AssetRef(const AssetRef<U>& other)
        : m_Asset(other.shared()) {}  // NOLINT: upcast like a pointer

    // The asset, or null when the reference is empty.
    const T* Get() const { return m_Asset.get(); }
    const T* operator->() const { return m_Asset.get(); }
    const T& operator*() const { return *m_Asset; }
    explicit operator bool() const { return m_Asset != nullptr; }
    // Content-relative path of the asset's file; empty for empty references.
    const std::string& path() const {
        static const std::string kEmpty;
        return m_Asset ? m_Asset->path() : kEmpty;
    }
    const std::shared_ptr<const T>& shared() const { return m_Asset; }
    void Reset() { m_Asset.reset(); }

    // Same asset (or both empty).
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.m_Asset == b.m_Asset; }

private:
    std::shared_ptr<const T> m_Asset;
};

}  // namespace engine
