/*
 * Returns one static record built on first use from the compiled-in deployment constants.
 */
#include "server/product_data.h"

#include "qiv_deployment_data.h"

namespace server {

const ProductData& GetProductData() {
  static const ProductData data = {kDeploySupportEmail, kDeployHelpUrl,
                                   kDeployServicePhone, kDeployServiceChatUrl};
  return data;
}

}  // namespace server
