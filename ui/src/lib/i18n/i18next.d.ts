import "i18next";
import type enCommon from "../../../locales/en/common.json";
import type enWeb from "../../../locales/en/web.json";

declare module "i18next" {
  interface CustomTypeOptions {
    defaultNS: "common";
    resources: {
      common: typeof enCommon;
      web: typeof enWeb;
    };
    returnNull: false;
  }
}
