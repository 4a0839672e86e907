// Lets a lower layer reach a service of a higher layer through an interface the lower layer owns.
// The engine holds its services as pointers in ZeqServices that lower layers cannot dereference;
// a service hands its view in under its own address, and the lower layer finds the view of the
// engine's service by that address.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

template <class View> class ServiceView
{
public:
    static void attach(const void* service, View* view) { views().emplace_back(service, view); }
    static void detach(const void* service)
    {
        auto& list = views();
        list.erase(std::remove_if(list.begin(), list.end(), [service](const auto& v) { return v.first == service; }),
                   list.end());
    }
    // The view the service at `service` handed in; null for null or an unknown service.
    static View* find(const void* service)
    {
        if (!service) return nullptr;
        for (auto& [owner, view] : views())
            if (owner == service) return view;
        return nullptr;
    }

private:
    static std::vector<std::pair<const void*, View*>>& views()
    {
        static std::vector<std::pair<const void*, View*>> list;
        return list;
    }
};
