// Singleton<T>: the single-instance component base.
#pragma once

#include "host/class_name.hpp"
#include "host/runtime.hpp"

namespace navigation {

/// At most one registered live instance of T at a time. A further instance destroys the
/// whole object that carries it when it is created; with dontDestroy on, the registered
/// instance's object is kept across screen changes. T derives from Singleton<T>.
template <class T>
class Singleton : public host::Component {
public:
    Singleton() = default;

    /// Once this instance has registered, its carrying object survives screen changes.
    bool dontDestroy = false;

    /// The registered instance, found or created first when none is registered.
    /// Needs a live runtime on this thread.
    [[nodiscard]] static T& Instance() {
        host::Runtime* host = host::Runtime::current();
        host::detail::expect(host != nullptr, "Singleton<T>::Instance needs a live runtime on this thread");
        if (!host->is_live(m_instance)) {
            m_instance = host->template find_instance<T>();
            if (!host->is_live(m_instance)) {
                const host::ObjectId object = host->create_object(std::string(host::bare_class_name<T>()));
                m_instance = host->template add_component<T>(object);
            }
        }
        return *host->get(m_instance);
    }

    /// The creation-time rule.
    void on_create() override {
        host::Runtime& host = this->host();
        if (host.is_live(m_instance)) {
            // The registered instance stays; this one goes with its whole object, and
            // nothing of it is read afterwards.
            host.destroy_object(this->object());
            return;
        }
        m_instance = host::Ref<T>{this->id()};
        if (dontDestroy) {
            const host::ObjectId object = this->object();
            host.detach_from_parent(object);
            host.keep_across_screens(object);
        }
    }

protected:
    using host::Component::Component;

private:
    // Class-wide: one slot per T. Never cleared; the liveness test reads it.
    static inline host::Ref<T> m_instance{};
};

} // namespace navigation
