# The client's service layer talks WebSocket through Boost.Beast (only in the WebSocket
# transport's .cpp files), optionally over TLS.
find_package(Boost 1.74 REQUIRED COMPONENTS system)
find_package(OpenSSL REQUIRED COMPONENTS SSL Crypto)
target_link_libraries(protocol PRIVATE Boost::system OpenSSL::SSL Threads::Threads)
