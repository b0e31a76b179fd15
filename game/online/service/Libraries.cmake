# The client's service layer talks WebSocket through Boost.Beast (only in
# WebSocketTransport.cpp), optionally over TLS.
find_package(Boost 1.74 REQUIRED COMPONENTS system)
find_package(OpenSSL REQUIRED COMPONENTS SSL Crypto)
target_link_libraries(game PUBLIC Boost::system OpenSSL::SSL Threads::Threads)
