# Build options: the product's identity and the services it talks to. The default build points every
# service at the local stand-in services (server/) on loopback; a release configuration overrides them.
set(KESTROVA_VERSION "1.0.0.1" CACHE STRING "Four-part file version of the installer")
set(KESTROVA_CHANNEL "official" CACHE STRING "Channel name stored in the CHANNEL resource")
set(KESTROVA_STANDIN "127.0.0.1:18080" CACHE STRING "host:port of the local stand-in services")
set(KESTROVA_PACKAGE_HOST "${KESTROVA_STANDIN}" CACHE STRING "Package service host[:port]")
set(KESTROVA_LOG_HOST "${KESTROVA_STANDIN}" CACHE STRING "Logging service host[:port]")
set(KESTROVA_CDN1_HOST "${KESTROVA_STANDIN}" CACHE STRING "First package CDN (also serves the runtime installers)")
set(KESTROVA_CDN2_HOST "${KESTROVA_STANDIN}" CACHE STRING "Second package CDN")
set(KESTROVA_OFFLINE_HOST "${KESTROVA_STANDIN}" CACHE STRING "Host of the offline-package page")
set(KESTROVA_AGREEMENT_HOST "${KESTROVA_STANDIN}" CACHE STRING "Host of the user-agreement page")
