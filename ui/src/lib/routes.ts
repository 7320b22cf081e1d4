// Addresses the code itself navigates to.
export const KENO_TERMINAL = '/orvane/games/keno/keno4min';
export const SIGN_IN = '/login';
