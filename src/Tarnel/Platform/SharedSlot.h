#pragma once

// The process-wide slot of a service that the application or a test replaces while it runs: the
// service asks for its `shared()` object and gets what was installed last, else its stand-in. The
// service derives from SharedSlot<Service> and defines `static Service& standIn()` (private, with
// this template as a friend), which answers while nothing is installed. GUI thread only.

template <typename Service> class SharedSlot
{
public:
    // The installed service, else the stand-in.
    static Service& shared()
    {
        Service* service = installed();
        return service ? *service : Service::standIn();
    }

    // Installs `service` (not owned; it must outlive its use here); null brings the stand-in back.
    static void setShared(Service* service) { installed() = service; }

private:
    static Service*& installed()
    {
        static Service* service = nullptr;
        return service;
    }
};
