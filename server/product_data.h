// The product data the installer shows to the user: the support e-mail
// address, the help page, the customer-service number and the service chat
// address. They come from server/deployment.ini with the hosts and are
// compiled in; the window descriptions carry the same values (the build
// fills them into resources/ui).
//
// Threads: any thread; the values are constants.
#pragma once

namespace server {

struct ProductData {
  const char* support_email;     // ASCII, never null
  const char* help_url;          // http(s) address of the help page
  const char* service_phone;     // customer-service number, digits and '-'
  const char* service_chat_url;  // http(s) address of the service chat
};

// The values of this build. The strings live for the whole process.
const ProductData& GetProductData();

}  // namespace server
