const COP = new Intl.NumberFormat('es-CO', {
	style: 'currency',
	currency: 'COP',
	minimumFractionDigits: 0,
	maximumFractionDigits: 0
});

/** A peso amount as the till shows it: the peso sign, "." between thousands, no decimals. */
export function format_cop(amount: number): string {
	return COP.format(amount);
}
