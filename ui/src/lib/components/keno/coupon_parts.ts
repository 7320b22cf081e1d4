/** A coupon as the till shows it: its last four characters stand out; a short coupon stands out whole. */
export function coupon_parts(cupon: string): { head: string; tail: string } {
	if (cupon.length <= 4) return { head: '', tail: cupon };
	return { head: cupon.slice(0, -4), tail: cupon.slice(-4) };
}
