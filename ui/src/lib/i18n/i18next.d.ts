import "i18next";
import type enCommon from "../../../locales/en/common.json";
import type enWeb from "../../../locales/en/web.json";

declare module "i18next" {
  interface CustomTypeOptions {
    // Unprefixed keys are looked up in `common`; `web:` keys are accepted by every `t`, as at
    // run time, where `common` is the default namespace and `web` is always loaded.
    defaultNS: ["common", "web"];
    resources: {
      common: typeof enCommon;
      web: typeof enWeb;
    };
    returnNull: false;
  }
}
