export const SESSION_EXPIRED = 'Sesión expirada o acceso denegado';
export const REQUEST_FAILED = 'Error en la solicitud';
export const UNKNOWN_ERROR = 'Error desconocido';
